# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the StRD sets into a C++ source: the data files as byte arrays, the certified values
# from certified.json as texts. Input: STRD_DIR, OUTPUT.
set(sets Norris Pontius Wampler1 Wampler2 Wampler3 Wampler4 Wampler5)
file(READ "${STRD_DIR}/certified.json" json)
set(arrays "")
set(entries "")
foreach(set IN LISTS sets)
    file(READ "${STRD_DIR}/${set}.CID" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND arrays "const char k${set}[] = {${bytes}};\n")
    string(JSON degree GET "${json}" ${set} degree)
    string(JSON n GET "${json}" ${set} n)
    string(JSON residual GET "${json}" ${set} residual_sd)
    string(JSON rsquared GET "${json}" ${set} r_squared)
    set(coefficients "")
    set(sds "")
    foreach(k RANGE ${degree})
        string(JSON c GET "${json}" ${set} coefficients ${k})
        string(JSON sd GET "${json}" ${set} coefficient_sd ${k})
        string(APPEND coefficients "\"${c}\", ")
        string(APPEND sds "\"${sd}\", ")
    endforeach()
    string(APPEND entries "        {\"${set}\", ${degree}, ${n}, {k${set}, sizeof k${set}}, "
           "{${coefficients}}, {${sds}}, \"${residual}\", \"${rsquared}\"},\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// SPDX-License-Identifier: GPL-3.0-or-later
// Generated from data/strd by src/core/strd_data.cmake; do not edit.
#include \"core/strd_data.h\"

namespace vemtra {
namespace {
${arrays}}  // namespace

std::span<const StrdSet> StrdSets() {
    static const StrdSet sets[] = {
${entries}    };
    return sets;
}

}  // namespace vemtra
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
