/*
 * Implements an error value that holds a string, an object with a text member, or an Any payload.
 * Reading the message, reading the payload and comparing two errors each switch on the variant's
 * index, so a new alternative needs a case in every one of them. Equality looks at the held
 * alternative only and leaves m_code out.
 */
#include "fyrne/Error.h"

#include <stdexcept>

namespace fyrne {

Error::Error(Error&& other) noexcept : m_value(std::move(other.m_value)), m_code(other.m_code) {
  // A moved-from std::string has an unspecified value; clearing it makes the source read as an
  // empty message.
  if (auto* text = std::get_if<0>(&other.m_value)) {
    text->clear();
  }
}

Error& Error::operator=(Error&& other) noexcept {
  if (this != &other) {
    m_value = std::move(other.m_value);
    m_code = other.m_code;
    if (auto* text = std::get_if<0>(&other.m_value)) {
      text->clear();
    }
  }
  return *this;
}

std::string_view Error::message() const {
  switch (m_value.index()) {
    case 0: return std::get<0>(m_value);
    case 1: return std::get<1>(m_value).text;
    case 2: {
      // A payload contributes the name of its type as the message, not its contents.
      const TypeInfo& type = std::get<2>(m_value).type();
      return type.isValid() ? type.name : std::string_view("Unknown error");
    }
    default: throw std::bad_variant_access();
  }
}

const Any& Error::payload() const {
  switch (m_value.index()) {
    case 0:
    case 1: {
      // The function returns a reference, so errors without a payload share this one empty Any.
      static const Any emptyPayload;
      return emptyPayload;
    }
    default: return std::get<2>(m_value);  // throws for a valueless Error
  }
}

void Error::raise() const { throw std::runtime_error(std::string(message())); }

bool operator==(const Error& a, const Error& b) {
  if (a.m_value.index() != b.m_value.index()) {
    return false;
  }
  switch (a.m_value.index()) {
    case 0: return std::get<0>(a.m_value) == std::get<0>(b.m_value);
    case 1: return std::get<1>(a.m_value).text == std::get<1>(b.m_value).text;
    case 2: return std::get<2>(a.m_value).equals(std::get<2>(b.m_value));
    // Equal indexes outside 0 to 2 mean both variants are valueless, which counts as equal.
    default: return true;
  }
}

namespace detail {

const Error& notAnError() {
  static const Error error("Result is not an error!");
  return error;
}

}  // namespace detail
}  // namespace fyrne
