// The components of a DOS path after its drive, in the caller's spelling:
// {"fido", "netmail", "12.msg"}.
//
// They are kept as one text with a NUL byte between two components, a byte
// that no component holds (the name rules refuse control bytes, and a host
// name never holds one), so that a path takes its folder's components in
// one copy of that text and compares them in one comparison.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "runtime/base/text.h"

namespace kordu::runtime {

class PathComponents {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    Iterator() = default;
    Iterator(std::string_view rest, bool atEnd) : rest_(rest), atEnd_(atEnd) {}
    std::string_view operator*() const { return rest_.substr(0, rest_.find('\0')); }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const {
      return atEnd_ == other.atEnd_ && (atEnd_ || rest_.data() == other.rest_.data());
    }

   private:
    std::string_view rest_;  // from the component the iterator stands at
    bool atEnd_ = true;
  };

  PathComponents() = default;
  PathComponents(std::initializer_list<std::string_view> components);

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The component at `index`, which must be below size().
  std::string_view operator[](std::size_t index) const;
  // The last component; the path must have one.
  std::string_view back() const { return std::string_view(joined_).substr(lastStart_); }
  Iterator begin() const { return Iterator(joined_, count_ == 0); }
  Iterator end() const { return Iterator(); }

  void push_back(std::string_view component);
  // Drops the last component; the path must have one.
  void pop_back();
  void clear();
  // The components of `folder`, then `last`, with the buffer of these
  // serving again.
  void assignThen(const PathComponents& folder, std::string_view last);

  bool operator==(const PathComponents&) const = default;
  friend void swap(PathComponents& a, PathComponents& b) noexcept {
    a.joined_.swap(b.joined_);
    std::swap(a.count_, b.count_);
    std::swap(a.lastStart_, b.lastStart_);
  }

 private:
  Text joined_;  // "fido", a NUL, "netmail", a NUL, "12.msg"
  std::size_t count_ = 0;
  std::size_t lastStart_ = 0;  // where the last component begins in joined_
};

}  // namespace kordu::runtime
