/*
 * Edits and walks a path held as one NUL-joined text. Each change must keep the text, the count
 * and the start of the last component in step.
 */
#include "runtime/dos/path_components.h"

namespace kordu::runtime {

PathComponents::Iterator& PathComponents::Iterator::operator++() {
  std::size_t separator = rest_.find('\0');
  if (separator == std::string_view::npos) {
    *this = Iterator();
  } else {
    rest_.remove_prefix(separator + 1);
  }
  return *this;
}

PathComponents::PathComponents(std::initializer_list<std::string_view> components) {
  for (std::string_view component : components)
    push_back(component);
}

std::string_view PathComponents::operator[](std::size_t index) const {
  Iterator at = begin();
  for (std::size_t i = 0; i < index; ++i)
    ++at;
  return *at;
}

void PathComponents::push_back(std::string_view component) {
  if (count_ > 0) joined_ += '\0';
  lastStart_ = joined_.size();
  joined_ += component;
  ++count_;
}

void PathComponents::pop_back() {
  // Removes the separator as well: with "fido", NUL, "netmail" the start is 5, so 4 characters
  // stay.
  joined_.resize(lastStart_ == 0 ? 0 : lastStart_ - 1);
  --count_;
  std::size_t separator = joined_.rfind('\0');
  lastStart_ = separator == Text::npos ? 0 : separator + 1;
}

void PathComponents::clear() {
  joined_.clear();
  count_ = 0;
  lastStart_ = 0;
}

void PathComponents::assignThen(const PathComponents& folder, std::string_view last) {
  // `last` must not point into this path's own text, which is overwritten here before `last` is
  // read.
  joined_ = folder.joined_;
  if (folder.count_ > 0) joined_ += '\0';
  lastStart_ = joined_.size();
  joined_ += last;
  count_ = folder.count_ + 1;
}

}  // namespace kordu::runtime
