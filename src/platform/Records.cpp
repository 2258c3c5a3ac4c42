#include "platform/Records.h"

#include <fmt/format.h>

#include <unordered_map>

namespace facet {

namespace {

// The first place where the text goes past the depth or the entry bound, found by one pass that
// knows strings and brackets only (the parser proper checks the syntax after it): so no value is
// ever built deeper or wider than the bounds, and the message can say where.
std::optional<std::string> FirstBreach(std::string_view text, const JsonLimits& limits) {
  std::vector<std::size_t> commas;  // per open list or object: its separators so far
  bool inString = false, escaped = false;
  std::size_t line = 1, column = 0;
  for (char c : text) {
    ++column;
    if (c == '\n') {
      ++line;
      column = 0;
    }
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (commas.size() >= static_cast<std::size_t>(limits.maxDepth)) {
          return fmt::format("line {}, column {}: nested deeper than {} lists and objects", line, column,
                             limits.maxDepth);
        }
        commas.push_back(0);
        break;
      case ']':
      case '}':
        if (!commas.empty()) commas.pop_back();
        break;
      case ',':
        if (!commas.empty() && ++commas.back() >= limits.maxEntries) {
          return fmt::format("line {}, column {}: more than {} entries in one list or object", line, column,
                             limits.maxEntries);
        }
        break;
      default: break;
    }
  }
  return std::nullopt;
}

// Builds the value from the parser's events. nlohmann's own builder inserts each key of an
// ordered object with a search of the keys before it, which is quadratic in keys; here a hash of
// each open object's keys finds repeats, and a new key is appended at once.
class DomBuilder final : public nlohmann::json_sax<Json> {
 public:
  explicit DomBuilder(std::vector<std::string>* duplicates) : duplicates_(duplicates) {}

  Json root;

  bool null() override { return Add(Json(nullptr)); }
  bool boolean(bool v) override { return Add(Json(v)); }
  bool number_integer(number_integer_t v) override { return Add(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Add(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Add(Json(v)); }
  bool string(string_t& v) override { return Add(Json(std::move(v))); }
  bool binary(binary_t& v) override { return Add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& k) override {
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    message = ex.what();
    return false;
  }

  std::string message;

 private:
  struct OpenValue {
    Json* value;
    std::string key;                                    // an object's key waiting for its value
    std::unordered_map<std::string, std::size_t> keys;  // an object's keys, by their index
  };

  // Places `value` in the open list or object (or as the root) and returns where it went.
  Json* Place(Json&& value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    OpenValue& top = open_.back();
    if (top.value->is_array()) {
      auto& array = top.value->get_ref<Json::array_t&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    auto& entries = static_cast<Json::object_t::Container&>(top.value->get_ref<Json::object_t&>());
    auto [found, added] = top.keys.try_emplace(top.key, entries.size());
    if (!added) {
      if (duplicates_) duplicates_->push_back(Path() + "." + top.key);
      entries[found->second].second = std::move(value);
      return &entries[found->second].second;
    }
    entries.emplace_back(top.key, std::move(value));
    return &entries.back().second;
  }
  bool Add(Json&& value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json&& container) {
    Json* placed = Place(std::move(container));
    open_.push_back({placed, {}, {}});
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }
  // The path of the innermost open value, as ".key[3].key".
  std::string Path() const {
    std::string path;
    for (std::size_t i = 0; i + 1 < open_.size(); ++i) {
      const OpenValue& o = open_[i];
      if (o.value->is_array()) {
        path += fmt::format("[{}]", o.value->size() - 1);
      } else {
        path += "." + o.key;
      }
    }
    return path;
  }

  std::vector<OpenValue> open_;
  std::vector<std::string>* duplicates_;
};

// A short picture of a JSON value for error messages.
std::string Describe(const Json& value) {
  if (value.is_object()) return "an object";
  if (value.is_array()) return "a list";
  std::string text = DumpJson(value);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error, const JsonLimits& limits,
                              std::vector<std::string>* duplicateKeys) {
  auto fail = [&](std::string message) -> std::optional<Json> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  if (text.size() > limits.maxBytes) {
    return fail(fmt::format("{} bytes, more than the {} a document may have", text.size(), limits.maxBytes));
  }
  if (std::optional<std::string> breach = FirstBreach(text, limits)) return fail(*std::move(breach));
  DomBuilder builder(duplicateKeys);
  if (Json::sax_parse(text.begin(), text.end(), &builder)) return std::move(builder.root);
  // nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1,
  // column 5: ..."; the tag means nothing to a level designer.
  std::string_view message = builder.message;
  if (auto tagEnd = message.find("] "); message.starts_with("[json.exception") && tagEnd != message.npos) {
    message.remove_prefix(tagEnd + 2);
  }
  return fail(message.empty() ? "not valid JSON" : std::string(message));
}

std::string DumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

namespace detail {

bool TypeError(ReadError& error, std::string_view expected, const Json& got) {
  error.what = fmt::format("expected {}, got {}", expected, Describe(got));
  return false;
}

bool RangeError(ReadError& error, const Json& got) {
  error.what = fmt::format("{} is out of range", Describe(got));
  return false;
}

bool IntegerInRange(const Json& json, std::int64_t min, std::uint64_t max) {
  if (json.is_number_unsigned()) return json.get<std::uint64_t>() <= max;
  std::int64_t value = json.get<std::int64_t>();
  return value >= min && (value < 0 || static_cast<std::uint64_t>(value) <= max);
}

}  // namespace detail
}  // namespace facet
