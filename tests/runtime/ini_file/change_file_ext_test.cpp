/*
 * Parameterized tests of ChangeFileExt with ".ini": the text from the last dot of the final path
 * component is replaced, or ".ini" is appended when that component has no dot. Per the cases, a
 * dot in a directory is ignored, only the last of two extensions goes, "/opt/.example" becomes
 * "/opt/.ini", and an empty path gives ".ini".
 */
#include "runtime/change_file_ext.h"

#include <gtest/gtest.h>

#include "tests/support/printers.h"

namespace {

struct ExtCase {
  const char* path;
  const char* expected;
};

// Shows each parameter as its quoted path in test output.
void PrintTo(const ExtCase& c, std::ostream* os) {
  *os << '"' << c.path << '"';
}

class ChangeFileExtTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(ChangeFileExtTest, ReplacesTheExtensionAfterTheLastSlash) {
  EXPECT_EQ(ChangeFileExt(QString::fromUtf8(GetParam().path), ".ini"),
            QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ChangeFileExtTest,
    ::testing::Values(ExtCase{"/Applications/Example.app/Contents/MacOS/Example",
                              "/Applications/Example.app/Contents/MacOS/Example.ini"},
                      ExtCase{"./example", "./example.ini"},
                      ExtCase{"/opt/tools/example.bin", "/opt/tools/example.ini"},
                      ExtCase{"/opt/tools/example.tar.gz", "/opt/tools/example.tar.ini"},
                      ExtCase{"/opt/tools.d/example", "/opt/tools.d/example.ini"},
                      ExtCase{".example", ".example.ini"}, ExtCase{"/opt/.example", "/opt/.ini"},
                      ExtCase{"", ".ini"}));

}  // namespace
