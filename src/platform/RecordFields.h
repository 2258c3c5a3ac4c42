// A record's list of fields, without the JSON that reads and writes it: the headers that define
// records include this, and only the files that read or write them pay for platform/Records.h
// (which says how records look in JSON).
#pragma once

#include <string_view>
#include <tuple>
#include <type_traits>

#include "platform/Math.h"

namespace facet {

// One field of a record: its JSON key and the member it is stored in.
template <typename Record, typename Member>
struct RecordField {
  std::string_view key;
  Member Record::*member;
};

template <typename Record, typename Member>
constexpr RecordField<Record, Member> Field(std::string_view key, Member Record::*member) {
  return {key, member};
}

// FACET_RECORD(Type, member, member, ...): the record's fields, keyed by their member names.
// Up to 64 fields.
#define FACET_RECORD(Type, ...)                                                  \
  constexpr auto RecordFields(std::type_identity<Type>) {                        \
    using FacetRecordSelf = Type;                                                \
    return std::tuple{FACET_RECORD_FOR_EACH_(FACET_RECORD_FIELD_, __VA_ARGS__)}; \
  }

// FACET_RECORD_FOR_EACH_(macro, a, b, ...) calls macro(a) macro(b) ...: each rescan of the
// EXPAND chain (4 x 4 x 4 of them) peels one argument off.
#define FACET_RECORD_FIELD_(member) ::facet::Field(#member, &FacetRecordSelf::member),
#define FACET_RECORD_PARENS_ ()
#define FACET_RECORD_EXPAND_(...) \
  FACET_RECORD_EXPAND3_(FACET_RECORD_EXPAND3_(FACET_RECORD_EXPAND3_(FACET_RECORD_EXPAND3_(__VA_ARGS__))))
#define FACET_RECORD_EXPAND3_(...) \
  FACET_RECORD_EXPAND2_(FACET_RECORD_EXPAND2_(FACET_RECORD_EXPAND2_(FACET_RECORD_EXPAND2_(__VA_ARGS__))))
#define FACET_RECORD_EXPAND2_(...) \
  FACET_RECORD_EXPAND1_(FACET_RECORD_EXPAND1_(FACET_RECORD_EXPAND1_(FACET_RECORD_EXPAND1_(__VA_ARGS__))))
#define FACET_RECORD_EXPAND1_(...) __VA_ARGS__
#define FACET_RECORD_FOR_EACH_(macro, ...) \
  __VA_OPT__(FACET_RECORD_EXPAND_(FACET_RECORD_FOR_EACH_STEP_(macro, __VA_ARGS__)))
#define FACET_RECORD_FOR_EACH_STEP_(macro, first, ...) \
  macro(first) __VA_OPT__(FACET_RECORD_FOR_EACH_AGAIN_ FACET_RECORD_PARENS_(macro, __VA_ARGS__))
#define FACET_RECORD_FOR_EACH_AGAIN_() FACET_RECORD_FOR_EACH_STEP_

FACET_RECORD(Vec2, x, y)
FACET_RECORD(Vec3, x, y, z)

}  // namespace facet
