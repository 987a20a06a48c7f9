#include "scene/strict_json.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;

// The ordinals, among the integer zeros of the text in the order written, of those written -0.
// Outside strings JSON holds only punctuation, white space, literals and numbers, so each
// number is a run of number characters. (Text that is not JSON fails to parse anyway.)
std::vector<size_t> NegativeIntegerZeros(std::string_view text) {
  std::vector<size_t> negative;
  size_t zeros = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t end = std::min(text.find_first_not_of("+-.0123456789eE", i), text.size());
      const std::string_view number = text.substr(i, end - i);
      if (number == "-0") negative.push_back(zeros);
      if (number == "-0" || number == "0") ++zeros;
      i = end;
    } else {
      ++i;
    }
  }
  return negative;
}

// The parser's events, building the value as the library's own parser does while keeping each
// open object's fields and the path of the value being read. (The library's parser callback
// would do, but it searches the whole enclosing array at the end of each object.)
class StrictReader {
 public:
  explicit StrictReader(std::string_view text) : negative_(NegativeIntegerZeros(text)) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool b) { return Value(b); }
  bool number_integer(json::number_integer_t n) { return Integer(n == 0, n); }
  bool number_unsigned(json::number_unsigned_t n) { return Integer(n == 0, n); }
  bool number_float(json::number_float_t x, const json::string_t&) { return Value(x); }
  bool string(json::string_t& s) { return Value(std::move(s)); }
  bool binary(json::binary_t& b) { return Value(json::binary(std::move(b))); }
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(json::string_t& name) {
    Frame& object = frames_.back();
    object.field = name;
    if (!object.fields.insert(name).second) throw FieldGivenTwice(Path());
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

  StrictJson& Read() { return read_; }

 private:
  struct Frame {
    json* container;
    size_t elements;                         // of an array, so far
    std::string field;                       // of an object, the one being read
    std::unordered_set<std::string> fields;  // of an object, so far
  };

  // Puts `value` where the parser stands. A container's address stays while it is open: its
  // parent takes no other value until it closes.
  json& Place(json&& value) {
    if (frames_.empty()) return read_.value = std::move(value);
    Frame& at = frames_.back();
    if (!at.container->is_array()) return (*at.container)[at.field] = std::move(value);
    ++at.elements;
    at.container->push_back(std::move(value));
    return at.container->back();
  }
  bool Value(json&& value) {
    Place(std::move(value));
    return true;
  }
  // An integer 0 has no sign: the text tells whether it was written -0.
  template <class Number>
  bool Integer(bool zero, Number n) {
    const bool negativeZero = zero && next_ < negative_.size() && negative_[next_] == zeros_;
    next_ += negativeZero;
    zeros_ += zero;
    Place(n);
    if (negativeZero) read_.negativeZeros.insert(Path());
    return true;
  }
  bool Open(json&& container) {
    json& placed = Place(std::move(container));
    frames_.push_back({&placed, 0, {}, {}});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return true;
  }
  // The path of the value just placed or of the field just named, as scene JSON names it.
  std::string Path() const {
    std::string path;
    for (const Frame& frame : frames_) {
      if (frame.container->is_array())
        path += "[" + std::to_string(frame.elements - 1) + "]";
      else
        path += (path.empty() ? "" : ".") + frame.field;
    }
    return path;
  }

  StrictJson read_;
  std::vector<Frame> frames_;
  const std::vector<size_t> negative_;
  size_t zeros_ = 0, next_ = 0;  // integer zeros so far; the next negative one's index
};

}  // namespace

StrictJson ParseStrictJson(std::string_view text) {
  StrictReader reader(text);
  json::sax_parse(text.begin(), text.end(), &reader);
  return std::move(reader.Read());
}
