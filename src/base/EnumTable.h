#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>

// Facts about the cases of an enumeration, kept as one row per case in case order in a constexpr
// array: a case finds its row by its index, and a table with a row missing, doubled or out of
// place fails to compile through
//
//     static_assert(EnumTable::inCaseOrder(rows, &Row::key, Enum's allCases));
//
// (rows and allCases must also be of the same length, or the call itself does not compile).
namespace EnumTable {

template <typename Row, typename Enum, std::size_t N>
constexpr bool inCaseOrder(const std::array<Row, N>& rows, Enum Row::*key,
                           const std::array<Enum, N>& allCases) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(allCases[i]) != i || rows[i].*key != allCases[i]) {
            return false;
        }
    }
    return true;
}

template <typename Row, std::size_t N, typename Enum>
const Row& row(const std::array<Row, N>& rows, Enum value) {
    return rows.at(static_cast<std::size_t>(value));
}

// The case whose row holds exactly `text` (UTF-8) in its `column`.
template <typename Row, typename Enum, std::size_t N>
std::optional<Enum> caseWith(const std::array<Row, N>& rows, Enum Row::*key,
                             const char* Row::*column, const QString& text) {
    for (const Row& candidate : rows) {
        if (QString::fromUtf8(candidate.*column) == text) {
            return candidate.*key;
        }
    }
    return std::nullopt;
}

}  // namespace EnumTable
