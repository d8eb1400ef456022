// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The centred and scaled variable t = (x - centre) / scale in which a calibration's polynomial is
// well conditioned, the exact change between its powers and the raw powers, and the condition
// number of the design in it.
//
// Raw powers of readings far from 0 are nearly dependent: X'X of an ordinary 16-bit ADC set at
// order 5 has a condition number beyond 1e40, which says only that the raw-power coefficients
// must be computed exactly. In t the same design has a condition number of a few thousand,
// which says how well the data themselves determine the curve's shape.
//   ChooseCentredBasis(3, 61443)    -> centre 30723, scale 32768 (t within [-0.94, 0.94])
//   P(x) = 1 + 2x with centre 1, scale 2 is 3 + 4t: RawToCentred gives [[1, 1], [0, 2]]
#include <vector>

#include "core/calculation_run.h"
#include "core/exact_value.h"

namespace vemtra {

// The scale is a power of two, so t is computed from x with one rounding at most.
struct CentredBasis {
    long double centre = 0;
    long double scale = 1;
};
CentredBasis ChooseCentredBasis(long double xMin, long double xMax);

// p x p matrices between coefficient vectors: centred = RawToCentred * raw,
// raw = CentredToRaw * centred.
RationalMatrix RawToCentred(const CentredBasis& basis, int p);
RationalMatrix CentredToRaw(const CentredBasis& basis, int p);
std::vector<mpq_class> Apply(const RationalMatrix& t, const std::vector<mpq_class>& v);
RationalMatrix Congruence(const RationalMatrix& t, const RationalMatrix& c);  // T C T'

// 2-norm condition number of T'WT (T the design in powers of t, W the weights; empty: 1);
// infinity when singular.
long double CentredConditionNumber(const std::vector<FitPoint>& points,
                                   const std::vector<long double>& weights, int order);

}  // namespace vemtra
