// The number text both ways against the C library on one mix of inputs: short integers,
// 15 to 17 digit decimals, exponents and subnormals.
#include <benchmark/benchmark.h>

#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "calculator/sdbl.h"
#include "runtime/float_to_str.h"

namespace {

// Three parallel lists: index i holds the same input as text, as QString and as the double strtod
// read from it.
struct Inputs {
  std::vector<std::string> texts;
  std::vector<QString> qtexts;
  std::vector<double> values;
};

const Inputs& MixedInputs() {
  // Built once on first call and shared by all four benchmarks, so both directions work on the
  // same 1024 inputs.
  static const Inputs inputs = [] {
    Inputs in;
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int> integer(0, 99999);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(-300, 300);
    std::uniform_int_distribution<int> digits(15, 17);
    std::uniform_int_distribution<std::uint64_t> subnormal(1, (std::uint64_t{1} << 52) - 1);
    char buffer[64];
    for (int i = 0; i < 1024; ++i) {
      // decade % 7 lies in -6..6, so scaled runs from 1e-6 up to just under 1e7.
      const double scaled = mantissa(random) * std::pow(10.0, decade(random) % 7);
      // i % 4 picks the kind in turn, giving 256 inputs of each of the four kinds.
      switch (i % 4) {
        case 0:
          std::snprintf(buffer, sizeof buffer, "%d", integer(random));
          break;
        case 1:
          // 15 to 17 significant digits, the lengths where text and double stop mapping one to
          // one.
          std::snprintf(buffer, sizeof buffer, "%.*g", digits(random), scaled);
          break;
        case 2:
          // 15..17 % 10 leaves 5 to 7 digits after the point, with an exponent from -300 to 300.
          std::snprintf(buffer, sizeof buffer, "%.*E", digits(random) % 10,
                        mantissa(random) * std::pow(10.0, decade(random)));
          break;
        default:
          // Random bits with a zero exponent field and a nonzero fraction always form a positive
          // subnormal.
          std::snprintf(buffer, sizeof buffer, "%.15E", std::bit_cast<double>(subnormal(random)));
          break;
      }
      in.texts.emplace_back(buffer);
      in.qtexts.push_back(QString::fromLatin1(buffer));
      // The formatting benchmarks get the values the parsing side reads from the same texts.
      in.values.push_back(std::strtod(buffer, nullptr));
    }
    return in;
  }();
  return inputs;
}

void BM_SDbl(benchmark::State& state) {
  const auto& texts = MixedInputs().qtexts;
  for (auto _ : state) {
    for (const QString& text : texts) benchmark::DoNotOptimize(SDbl(text));
  }
  // Items are iterations times the 1024 inputs, so rates compare per number.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_SDbl);

void BM_Strtod(benchmark::State& state) {
  const auto& texts = MixedInputs().texts;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      benchmark::DoNotOptimize(std::strtod(text.c_str(), nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_Strtod);

void BM_FloatToStr(benchmark::State& state) {
  const auto& values = MixedInputs().values;
  for (auto _ : state) {
    for (double v : values) benchmark::DoNotOptimize(FloatToStr(v));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_FloatToStr);

void BM_Snprintf(benchmark::State& state) {
  const auto& values = MixedInputs().values;
  char buffer[32];
  for (auto _ : state) {
    for (double v : values) {
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15G", v));
      // Forces the writes into buffer to be kept, since only the returned length goes to
      // DoNotOptimize.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_Snprintf);

}  // namespace
