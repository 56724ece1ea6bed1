// Whole-file checks of result files and their copies, before they are taken
// as the results of a model.
//
// A result file is usable when it holds exactly `frequencies` records, each
// with the counts the present model and settings give, nothing after the
// last record, and only finite numbers. The checks read the file from start
// to end in blocks (a file may hold hundreds of megabytes) and keep nothing.
// A missing or unreadable file fails. The record layouts are those of
// files/ResultFiles.h.
#pragma once

#include <cstdint>
#include <filesystem>

// "current.tmp", "Ephi.tmp", "Etheta.tmp" and their copies: ComplexRecords of
// rows x columns values.
bool ComplexFileUsable(const std::filesystem::path& path, std::uint16_t frequencies,
                       std::uint16_t rows, std::uint16_t columns);
// "Efield.tmp", "Hfield.tmp": FieldGridRecords of n1 x n2 x n3 points.
bool FieldGridFileUsable(const std::filesystem::path& path, std::uint16_t frequencies,
                         std::uint16_t n1, std::uint16_t n2, std::uint16_t n3);
// "Poynting.tmp": PowerRecords.
bool PowerFileUsable(const std::filesystem::path& path, std::uint16_t frequencies);
// "ngf.tmp": GreenRecords of one unknown count N (at least `minUnknowns`,
// since port terminations add unknowns to a run) and one precision, which
// the file's length decides; every record checks (every byte against its
// check, every pivot a row of the matrix). What the factors were made from
// is left to the run that reads them, which knows the model.
bool StoredFactorsFileUsable(const std::filesystem::path& path, std::uint16_t frequencies,
                             std::uint16_t minUnknowns);
