/*
 * Keeps CP866 text in a std::string and applies the length limit in the constructors and in each
 * member that can lengthen it, so overlong input loses its tail silently instead of failing. The
 * concatenation operators work on a copy and go through operator+=, which does the cutting. The
 * literal operator stands apart: it converts during compilation and yields a plain string_view.
 */
#pragma once
// ShortString: a CP866 byte string of at most 255 bytes that cuts itself on every change,
// and the "..."_cp literal that turns UTF-8 source text into CP866 at compile time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/cp866.h"

class ShortString {
 public:
  static constexpr std::size_t kMax = 255;

  ShortString() = default;
  ShortString(std::string_view s) : s_(s.substr(0, std::min(s.size(), kMax))) {}
  ShortString(const char* s) : ShortString(std::string_view(s)) {}
  ShortString(const std::string& s) : ShortString(std::string_view(s)) {}
  ShortString(std::size_t n, char c) : s_(std::min(n, kMax), c) {}

  std::size_t size() const { return s_.size(); }
  std::size_t length() const { return s_.size(); }
  bool empty() const { return s_.empty(); }
  const char* data() const { return s_.data(); }
  const char* c_str() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::string_view view() const { return s_; }
  operator std::string_view() const { return s_; }

  char operator[](std::size_t i) const { return s_[i]; }
  char& operator[](std::size_t i) { return s_[i]; }
  // The cast matters where char is signed: bytes from 0x80 up would otherwise turn into negative
  // numbers.
  uint8_t byte(std::size_t i) const { return static_cast<uint8_t>(s_[i]); }

  // 1-based character access, as string positions are counted; 0 outside the text.
  uint8_t at1(std::size_t pos) const {
    return pos >= 1 && pos <= s_.size() ? static_cast<uint8_t>(s_[pos - 1]) : 0;
  }

  ShortString& operator+=(std::string_view t) {
    // The subtraction cannot wrap below zero, since s_ never holds more than kMax bytes; at 250
    // bytes only the first 5 of t are taken.
    s_.append(t.substr(0, std::min(t.size(), kMax - s_.size())));
    return *this;
  }
  ShortString& operator+=(char c) {
    if (s_.size() < kMax) s_.push_back(c);
    return *this;
  }
  void push_back(char c) { *this += c; }
  void resize(std::size_t n, char c = ' ') { s_.resize(std::min(n, kMax), c); }
  void clear() { s_.clear(); }
  // Unlike in insert and substr, pos is not adjusted: std::string throws std::out_of_range when it
  // lies past the end.
  void erase(std::size_t pos, std::size_t n = std::string::npos) { s_.erase(pos, n); }
  void insert(std::size_t pos, std::string_view t) {
    if (pos > s_.size()) pos = s_.size();
    s_.insert(pos, t);
    // Cutting after the insertion drops the end of the combined text: 10 bytes put in front of 250
    // push out the last 5.
    if (s_.size() > kMax) s_.resize(kMax);
  }
  ShortString substr(std::size_t pos, std::size_t n = std::string::npos) const {
    return pos >= s_.size() ? ShortString() : ShortString(std::string_view(s_).substr(pos, n));
  }
  std::size_t find(std::string_view t, std::size_t pos = 0) const { return s_.find(t, pos); }
  std::size_t find(char c, std::size_t pos = 0) const { return s_.find(c, pos); }

  // Anything that reads as text, another ShortString included.
  template <class T>
    requires std::is_convertible_v<const T&, std::string_view>
  friend ShortString operator+(ShortString a, const T& b) {
    return a += std::string_view(b);
  }
  friend ShortString operator+(ShortString a, char b) { return a += b; }
  friend ShortString operator+(std::string_view a, const ShortString& b) {
    ShortString r(a);
    return r += b.view();
  }
  friend ShortString operator+(const char* a, const ShortString& b) { return std::string_view(a) + b; }
  friend bool operator==(const ShortString& a, const ShortString& b) { return a.s_ == b.s_; }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.s_ == b; }
  friend bool operator==(const ShortString& a, const char* b) { return a.s_ == b; }
  // Through compare: the browser build's standard library has no <=> for strings.
  friend auto operator<=>(const ShortString& a, const ShortString& b) {
    // std::string compares chars as unsigned, so bytes from 0x80 up sort after ASCII.
    return a.s_.compare(b.s_) <=> 0;
  }

 private:
  std::string s_;
};

namespace cp866_detail {

template <std::size_t N>
struct Literal {
  char bytes[N]{};
  std::size_t len = 0;
  // The loop has no step of its own, DecodeUtf8 moves i on. Each character yields one byte and
  // takes at least one in UTF-8, so N bytes are enough.
  consteval Literal(const char (&utf8)[N]) {
    std::string_view s(utf8, N - 1);
    for (std::size_t i = 0; i < s.size();) {
      int b = pc::UnicodeToCp866(pc::DecodeUtf8(s, i));
      if (b < 0) throw "character without a CP866 form";  // fails the constant evaluation
      bytes[len++] = static_cast<char>(b);
    }
  }
};

// Gives the converted bytes static lifetime, so the view returned by _cp stays valid for the whole
// run.
template <Literal L>
inline constexpr Literal<sizeof(L.bytes)> kStorage = L;

}  // namespace cp866_detail

// "Ошибка"_cp: CP866 bytes of a UTF-8 literal, converted at compile time.
template <cp866_detail::Literal L>
constexpr std::string_view operator""_cp() {
  return std::string_view(cp866_detail::kStorage<L>.bytes, cp866_detail::kStorage<L>.len);
}
