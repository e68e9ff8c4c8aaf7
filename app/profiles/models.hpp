// The per-column automation settings.
//
// ColumnConfig holds one column's seven settings (and the patch of its screen
// check, which has no view of its own). The window owns one
// ColumnConfigMap (column number -> ColumnConfig, in insertion order) for its whole
// life and seven ColumnPropertyDict views over it, one per field, so that e.g. all
// delays can be handled as a map of their own while every value lives in exactly
// one record:
//
//   ColumnConfigMap configs;
//   ColumnPropertyDict<ColumnField::delay> delays(configs);
//   delays[11] = 0.5;          // adds a default record for column 11, sets its delay
//   delays.erase(11);          // back to 1.0; the record stays
//
// Fields are typed. A value read from a profile that is not of the field's type is
// converted once, when it is assigned (ColumnFieldTraits<F>::from_json):
//   - coordinates, event, mode (text): a JSON text as it is, null as "", any other
//     value in its text form (json_text_form); events are additionally normalised
//     (normalize_event_value).
//   - delay (real): a number as it is, true/false as 1.0/0.0, a text holding a
//     decimal number (white space around it allowed); anything else is refused with
//     std::invalid_argument.
//   - increment_mode, repeat_mode (boolean): the value counts as on unless it is
//     false, null, zero, the empty text, an empty list or an empty object.
//   - repeat_count (integer): an integer as it is, a real number truncated toward
//     zero, a text holding an optional sign and decimal digits (white space around
//     allowed), true/false as 1/0; anything else, or a value beyond the int range,
//     is refused with std::invalid_argument.
// No ranges are checked here; the header and profile validation do that.
#pragma once

#include <cstddef>
#include <iterator>
#include <list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/common/window_binding.hpp"

namespace zendri::profiles {

struct ColumnConfig {
  std::string coordinates;       // coordinate text "x,y"; "" = no position
  std::string event;             // catalogue event name; "" = the column does nothing
  double delay = 1.0;            // seconds after each action
  bool increment_mode = false;   // on data row N run N times (when repeat is off)
  bool repeat_mode = false;      // run repeat_count times on every row
  int repeat_count = 1;
  std::string mode = "coord";    // "coord" or "input"
  // The screen check: the base64 PNG of the spot around the position as it looked
  // when the user took it; "" = no check. Kept in the profile's "screen_checks".
  std::string screen_patch = {};  // (an initialiser: aggregates may leave it out)
  // The pixels of the patch the check leaves out (they changed while it was
  // taken), as common::encode_mask_text writes them; "" = none. Kept in the
  // profile's "screen_check_masks", only beside a patch.
  std::string screen_patch_mask = {};
  // The window the coordinates belong to (captured with them); absent: a plain
  // screen position. Stored apart from the seven fields ("window_bindings").
  std::optional<common::WindowBinding> window = std::nullopt;

  bool operator==(const ColumnConfig&) const = default;
};

// Raised by a view's erase() for a column the map does not hold.
class ColumnKeyError : public std::out_of_range {
 public:
  explicit ColumnKeyError(int column);
  int column() const { return column_; }

 private:
  int column_;
};

// The shared map: column number -> ColumnConfig, keys kept in insertion order.
// References to records stay valid until that record is erased or the map cleared.
class ColumnConfigMap {
 public:
  using value_type = std::pair<const int, ColumnConfig>;
  using Storage = std::list<value_type>;
  using iterator = Storage::iterator;
  using const_iterator = Storage::const_iterator;

  // The map's live key view: follows later changes of the map.
  class KeyView {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = int;
      using difference_type = std::ptrdiff_t;
      using pointer = const int*;
      using reference = const int&;
      iterator() = default;
      explicit iterator(ColumnConfigMap::const_iterator it) : it_(it) {}
      const int& operator*() const { return it_->first; }
      iterator& operator++() {
        ++it_;
        return *this;
      }
      iterator operator++(int) {
        auto copy = *this;
        ++it_;
        return copy;
      }
      bool operator==(const iterator&) const = default;

     private:
      ColumnConfigMap::const_iterator it_;
    };
    explicit KeyView(const ColumnConfigMap& map) : map_(&map) {}
    iterator begin() const { return iterator(map_->begin()); }
    iterator end() const { return iterator(map_->end()); }
    std::size_t size() const { return map_->size(); }
    bool contains(int column) const { return map_->contains(column); }
    std::vector<int> to_vector() const { return {begin(), end()}; }

   private:
    const ColumnConfigMap* map_;
  };

  ColumnConfigMap() = default;
  // One object for the window's life: views refer to it, so it is never copied.
  ColumnConfigMap(const ColumnConfigMap&) = delete;
  ColumnConfigMap& operator=(const ColumnConfigMap&) = delete;

  // The record of a column, adding a default one at the end when absent.
  ColumnConfig& operator[](int column);
  ColumnConfig* find(int column);
  const ColumnConfig* find(int column) const;
  bool contains(int column) const { return index_.contains(column); }
  // Sets the record; a new column goes to the end, an existing one keeps its place.
  ColumnConfig& insert_or_assign(int column, const ColumnConfig& config);
  bool erase(int column);
  void clear();
  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }

  iterator begin() { return records_.begin(); }
  iterator end() { return records_.end(); }
  const_iterator begin() const { return records_.begin(); }
  const_iterator end() const { return records_.end(); }
  KeyView keys() const { return KeyView(*this); }

 private:
  Storage records_;
  std::unordered_map<int, iterator> index_;
};

enum class ColumnField { coordinates, event, delay, increment_mode, repeat_mode, repeat_count, mode };

// Conversions from profile values (see the top of this file).
std::string column_text_from_json(const nlohmann::ordered_json& value);
double column_delay_from_json(const nlohmann::ordered_json& value);
bool column_flag_from_json(const nlohmann::ordered_json& value);
int column_count_from_json(const nlohmann::ordered_json& value);

template <ColumnField F>
struct ColumnFieldTraits;

#define ZENDRI_COLUMN_FIELD(FIELD, TYPE, CONVERT)                                          \
  template <>                                                                              \
  struct ColumnFieldTraits<ColumnField::FIELD> {                                           \
    using type = TYPE;                                                                     \
    static constexpr std::string_view name = #FIELD;                                       \
    static type& ref(ColumnConfig& config) { return config.FIELD; }                        \
    static const type& ref(const ColumnConfig& config) { return config.FIELD; }            \
    static type default_value() { return ColumnConfig{}.FIELD; }                           \
    static type from_json(const nlohmann::ordered_json& value) { return CONVERT(value); }  \
  };

std::string column_event_from_json(const nlohmann::ordered_json& value);

ZENDRI_COLUMN_FIELD(coordinates, std::string, column_text_from_json)
ZENDRI_COLUMN_FIELD(event, std::string, column_event_from_json)
ZENDRI_COLUMN_FIELD(delay, double, column_delay_from_json)
ZENDRI_COLUMN_FIELD(increment_mode, bool, column_flag_from_json)
ZENDRI_COLUMN_FIELD(repeat_mode, bool, column_flag_from_json)
ZENDRI_COLUMN_FIELD(repeat_count, int, column_count_from_json)
ZENDRI_COLUMN_FIELD(mode, std::string, column_text_from_json)
#undef ZENDRI_COLUMN_FIELD

// Printable form of one field value (diagnostics).
std::string column_value_repr(const std::string& value);
std::string column_value_repr(double value);
std::string column_value_repr(bool value);
std::string column_value_repr(int value);

// One field of every record of the shared map, seen as a map column -> value. Stores
// nothing itself: every read and write goes to the current record.
template <ColumnField F>
class ColumnPropertyDict {
 public:
  using Traits = ColumnFieldTraits<F>;
  using value_type = typename Traits::type;
  using Items = std::vector<std::pair<int, value_type>>;

  explicit ColumnPropertyDict(ColumnConfigMap& configs) : configs_(&configs) {}

  static constexpr std::string_view field_name() { return Traits::name; }
  ColumnConfigMap& configs() const { return *configs_; }

  // Read or write; an absent column first gets a default record at the map's end.
  value_type& operator[](int column) { return Traits::ref((*configs_)[column]); }
  void set(int column, value_type value) { (*this)[column] = std::move(value); }
  // Assigns a profile value, converted as described at the top of this file.
  void set_json(int column, const nlohmann::ordered_json& value) { set(column, Traits::from_json(value)); }

  // Resets the field to its default; the record stays. Throws ColumnKeyError for an
  // absent column and changes nothing then.
  void erase(int column) {
    ColumnConfig* config = configs_->find(column);
    if (config == nullptr) throw ColumnKeyError(column);
    Traits::ref(*config) = Traits::default_value();
  }

  // The value, or `fallback` (nullopt unless given) without adding a record.
  std::optional<value_type> get(int column, std::optional<value_type> fallback = std::nullopt) const {
    const ColumnConfig* config = configs_->find(column);
    if (config == nullptr) return fallback;
    return Traits::ref(*config);
  }

  // The value, leaving the default behind; `fallback` for an absent column. Never throws.
  std::optional<value_type> pop(int column, std::optional<value_type> fallback = std::nullopt) {
    ColumnConfig* config = configs_->find(column);
    if (config == nullptr) return fallback;
    value_type value = std::move(Traits::ref(*config));
    Traits::ref(*config) = Traits::default_value();
    return value;
  }

  bool contains(int column) const { return configs_->contains(column); }

  // Resets this field in every record; no record is removed.
  void clear() {
    for (auto& entry : *configs_) Traits::ref(entry.second) = Traits::default_value();
  }

  std::size_t size() const { return configs_->size(); }
  ColumnConfigMap::KeyView keys() const { return configs_->keys(); }
  ColumnConfigMap::KeyView::iterator begin() const { return keys().begin(); }
  ColumnConfigMap::KeyView::iterator end() const { return keys().end(); }

  // Snapshots, in the map's order.
  std::vector<value_type> values() const {
    std::vector<value_type> result;
    result.reserve(configs_->size());
    for (const auto& entry : *configs_) result.push_back(Traits::ref(entry.second));
    return result;
  }
  Items items() const {
    Items result;
    result.reserve(configs_->size());
    for (const auto& entry : *configs_) result.emplace_back(entry.first, Traits::ref(entry.second));
    return result;
  }

  // "ColumnPropertyDict(delay, {1: 1.0, 2: 0.5})"
  std::string repr() const {
    std::string text = "ColumnPropertyDict(";
    text += Traits::name;
    text += ", {";
    bool first = true;
    for (const auto& entry : *configs_) {
      if (!first) text += ", ";
      first = false;
      text += std::to_string(entry.first);
      text += ": ";
      text += column_value_repr(Traits::ref(entry.second));
    }
    text += "})";
    return text;
  }

 private:
  ColumnConfigMap* configs_;
};

using ColumnCoordinates = ColumnPropertyDict<ColumnField::coordinates>;
using ColumnEvents = ColumnPropertyDict<ColumnField::event>;
using ColumnDelays = ColumnPropertyDict<ColumnField::delay>;
using ColumnIncrementModes = ColumnPropertyDict<ColumnField::increment_mode>;
using ColumnRepeatModes = ColumnPropertyDict<ColumnField::repeat_mode>;
using ColumnRepeatCounts = ColumnPropertyDict<ColumnField::repeat_count>;
using ColumnModes = ColumnPropertyDict<ColumnField::mode>;

// The seven views of the window, over one shared map.
struct ColumnPropertyViews {
  explicit ColumnPropertyViews(ColumnConfigMap& configs)
      : column_coordinates(configs),
        column_events(configs),
        column_delays(configs),
        column_increment_mode(configs),
        column_repeat_mode(configs),
        column_repeat_count(configs),
        column_modes(configs) {}

  ColumnCoordinates column_coordinates;
  ColumnEvents column_events;
  ColumnDelays column_delays;
  ColumnIncrementModes column_increment_mode;
  ColumnRepeatModes column_repeat_mode;
  ColumnRepeatCounts column_repeat_count;
  ColumnModes column_modes;
};

}  // namespace zendri::profiles
