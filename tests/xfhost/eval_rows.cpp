/*
 * Turns the printed output of an eval run back into rows, and floats into the text or bit pattern
 * to compare them with. Numbers stay as text in a row and become floats on request, so a test can
 * check both the spelling and the value.
 */
#include "xfhost/eval_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdlib>
#include <sstream>

float EvalRow::Value(int k) const {
  return std::strtof(fields.at(k).c_str(), nullptr);
}

std::vector<EvalRow> ParseEvalText(const std::string& out) {
  std::vector<EvalRow> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t space; (space = line.find(' ', start)) != std::string::npos; start = space + 1)
      fields.push_back(line.substr(start, space - start));
    fields.push_back(line.substr(start));
    if (fields.size() != 13 && fields.size() != 14) {
      ADD_FAILURE() << "not a time and 12 numbers: \"" << line << "\"";
      continue;
    }
    EvalRow row;
    if (fields.size() == 14) {
      row.node = fields.front();
      fields.erase(fields.begin());
    }
    char* end = nullptr;
    row.time = std::strtoll(fields[0].c_str(), &end, 10);
    // An empty field also leaves end at the terminator, so it needs its own test; the row is kept
    // after the failure.
    if (fields[0].empty() || *end != '\0') ADD_FAILURE() << "not a time: \"" << line << "\"";
    row.fields.assign(fields.begin() + 1, fields.end());
    rows.push_back(row);
  }
  return rows;
}

std::string ShortestText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

uint32_t Bits(float value) {
  return std::bit_cast<uint32_t>(value);
}
