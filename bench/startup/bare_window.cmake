# The bare window serves the start-up benchmark and the e2e harness's own tests, so whichever of
# the two is configured first defines it.
include_guard(GLOBAL)
add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Widgets)
