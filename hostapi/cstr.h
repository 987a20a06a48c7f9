/*
 * Keeps text in a std::string and treats a null pointer as empty text throughout.
 */
#pragma once

#include <string>

// The host's string.
class CStr {
 public:
  CStr() = default;
  CStr(const char* s) : text_(s ? s : "") {}
  CStr& operator=(const char* s) {
    text_ = s ? s : "";
    return *this;
  }
  // Valid until the next assignment or destruction.
  const char* data() const { return text_.c_str(); }
  int Length() const { return static_cast<int>(text_.size()); }
  friend bool operator==(const CStr& a, const char* b) { return a.text_ == (b ? b : ""); }

 private:
  std::string text_;
};
