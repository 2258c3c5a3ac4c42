#include "platform/Records.h"

#include <fmt/format.h>

namespace facet {

namespace {

// Listens to a parse only for its error. Used on the failure path alone, so a good document is
// parsed once and nlohmann never has to throw (the web build has no exceptions).
class ParseErrorCatcher final : public nlohmann::json_sax<Json> {
 public:
  std::string message;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    message = ex.what();
    return false;
  }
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

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (!json.is_discarded()) return json;
  if (error) {
    ParseErrorCatcher catcher;
    Json::sax_parse(text.begin(), text.end(), &catcher);
    // nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 1,
    // column 5: ..."; the tag means nothing to a level designer.
    std::string_view message = catcher.message;
    if (auto tagEnd = message.find("] "); message.starts_with("[json.exception") && tagEnd != message.npos) {
      message.remove_prefix(tagEnd + 2);
    }
    *error = message.empty() ? "not valid JSON" : std::string(message);
  }
  return std::nullopt;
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
