#include "common/Arith.h"

#include <cmath>
#include <random>

int CLng(double v) { return static_cast<int>(std::nearbyint(v)); }  // default rounding mode: halves to even

int Fix(double v) { return static_cast<int>(std::trunc(v)); }

int ModSigned(int a, int b) { return b == 0 ? 0 : a % b; }  // C++ '%' already keeps the dividend's sign

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(12345);
  return gen;
}
RandomSource gSource = nullptr;
}  // namespace

void SeedRandom(std::uint64_t seed) { Generator().seed(seed); }

double Rnd() {
  if (gSource) return gSource();
  // 53 random bits give a double in [0, 1).
  return static_cast<double>(Generator()() >> 11) * (1.0 / 9007199254740992.0);
}

int RandInt(int n) {
  if (n <= 0) return 0;
  int v = static_cast<int>(Rnd() * n);
  return v >= n ? n - 1 : v;
}

void SetRandomSource(RandomSource source) { gSource = source; }
