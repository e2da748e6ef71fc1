#pragma once
// The order in which the hierarchy trees list captions: letters without regard to case, runs of digits
// by their value ("Ф-2" before "Ф-10", "007" as 7).

#include <QString>

// Negative when A comes before B, positive after, 0 when they rank equal (captions that differ only in
// letter case, or in leading zeros of a number).
int NaturalCompare(const QString& A, const QString& B);
