#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fyrne/fwd.h"

namespace fyrne::detail {

// Whether values of T compare equal with ==. Containers answer for their elements, since
// their own operator== is declared whether or not the elements have one.
template <typename T>
struct EqualityTrait : std::bool_constant<std::equality_comparable<T>> {};
template <typename T, typename A>
struct EqualityTrait<std::vector<T, A>> : EqualityTrait<T> {};
template <typename T>
struct EqualityTrait<std::optional<T>> : EqualityTrait<T> {};
template <typename T>
struct EqualityTrait<Array<T>> : EqualityTrait<T> {};
template <typename T>
struct EqualityTrait<Dictionary<T>> : EqualityTrait<T> {};

template <typename T>
concept HasEquality = EqualityTrait<T>::value;

// Whether values of T have a strict order with <. Containers of the framework have none.
template <typename T>
struct OrderTrait : std::bool_constant<std::totally_ordered<T>> {};
template <typename T, typename A>
struct OrderTrait<std::vector<T, A>> : OrderTrait<T> {};
template <typename T>
struct OrderTrait<std::optional<T>> : std::false_type {};
template <typename T>
struct OrderTrait<Array<T>> : std::false_type {};
template <typename T>
struct OrderTrait<Dictionary<T>> : std::false_type {};

template <typename T>
concept HasOrder = OrderTrait<T>::value || std::is_enum_v<T>;

// Whether values of T hash: numbers, booleans, enums, texts, and types with a hash() member
// (paths, Any).
template <typename T>
concept HasMemberHash = requires(const T& value) {
  { value.hash() } -> std::convertible_to<std::uint64_t>;
};
template <typename T>
concept HasHash = std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
                  std::is_same_v<T, std::string_view> || HasMemberHash<T>;

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsArray : std::false_type {};
template <typename T>
struct IsArray<Array<T>> : std::true_type {};

template <typename T>
struct IsDictionary : std::false_type {};
template <typename T>
struct IsDictionary<Dictionary<T>> : std::true_type {};

template <typename T>
struct ContainerElement {};
template <typename T>
struct ContainerElement<Array<T>> {
  using type = T;
};
template <typename T>
struct ContainerElement<Dictionary<T>> {
  using type = T;
};

}  // namespace fyrne::detail
