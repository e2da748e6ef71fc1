#pragma once
// Small value helpers shared by every subsystem: the significance test that decides whether a value is
// written to an exchange file or stored (else NULL), the not-set real and the tolerant real comparison.

#include <QVariant>

#include <bit>
#include <cstdint>
#include <vector>

class QString;

// Tells whether a value is worth writing or storing. Texts: false for "", "0" and " " (one blank).
// Anything else: false when it equals the number 0 (0, 0.0, false, the zero date); a database NULL is
// significant (true); an empty QVariant (no value at all) is not.
bool HasValue(const QVariant& value);
bool HasValue(const QString& text);
inline bool HasValue(double value) { return value != 0.0; }
inline bool HasValue(int value) { return value != 0; }
inline bool HasValue(qint64 value) { return value != 0; }

// The not-set real: the quiet NaN with the bit pattern 7FF8000000000000 marks an unknown value.
inline constexpr std::uint64_t kNotSetBits = 0x7FF8000000000000ULL;
inline constexpr double kNotSet = std::bit_cast<double>(kNotSetBits);

// True only for that exact bit pattern; other NaNs count as set (they are not the marker).
inline bool IsNotSet(double value) { return std::bit_cast<std::uint64_t>(value) == kNotSetBits; }

// Two reals are the same when both are not set, or neither is and they differ by at most
// max(min(|a|,|b|) * 1e-12, 1e-12).
bool SameValue(double a, double b);
inline bool ValueDiffers(double a, double b) { return !SameValue(a, b); }

// The standard nominal voltage (kV) a voltage belongs to: 0.4 kV is a 0.38 kV network, 10.5 kV a 10 kV
// one. The voltage is taken in tenths of a kV, rounded half to even; 650 kV and more count as 1150.
// The settings file their per-voltage values under these classes.
double NominalVoltageClass(double U);
// Every class, ascending.
const std::vector<double>& NominalVoltageClasses();

// A real rounded to the nearest integer, halves to even.
int RoundHalfEven(double value);
