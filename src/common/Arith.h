// The game's arithmetic words and its one random generator.
//
// The rules of the roll and the scoring are written with these words, so every
// copy of the game (and every networked peer) computes the same numbers.
#pragma once

#include <cstdint>

// Round to the nearest whole number, halves to the even neighbour (CLng(2.5) = 2, CLng(-8.5) = -8).
int CLng(double v);
// Drop the fraction, towards zero (Fix(-1.7) = -1).
int Fix(double v);
// Remainder with the sign of the dividend (ModSigned(-3, 2) = -1, ModSigned(-21, 21) = 0).
int ModSigned(int a, int b);

// The program-wide generator. Seeded from the time of day at start-up; tests seed it
// or replace it to force each chance.
void SeedRandom(std::uint64_t seed);
// A fresh number in [0, 1).
double Rnd();
// Int(Rnd x n): a whole number 0..n-1, each equally likely (0 when n <= 0).
int RandInt(int n);

// Tests may route every draw through their own source; nullptr restores the generator.
using RandomSource = double (*)();
void SetRandomSource(RandomSource source);
