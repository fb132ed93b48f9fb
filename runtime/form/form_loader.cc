// The document's structure: the list of window entries, each with its units in list order;
// per unit the identifier, kind, name, common settings, event list and kind settings.
#include "form/form_loader.h"

#include <set>

#include "form/form_kinds.h"
#include "form/gbk_text.h"
#include "form/table_reader.h"

namespace varnelo::form {
namespace {

// Parses TOML text and walks it from the document to windows, units and event bindings, producing
// typed data or one error text. Each level wraps its table in a TableReader, reads every key it
// knows and finally calls CheckAllKeysRead. Identifiers are read first because they form the
// context put in front of later messages. A failure at any depth is thrown as LoadFailure and
// caught only in LoadFormDescription, so no partly built form reaches the caller.
constexpr std::int64_t kMaxId = 0xFFFFFFFF;

// Takes four bits at a time from the top, giving eight digits with leading zeros kept: for
// 0x52010001, shift 28 yields 5, shift 24 yields 2, and so on to the last 1.
std::string Hex(std::uint32_t id) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) s += kDigits[(id >> shift) & 0xF];
  return s;
}

// How a unit is named in messages: "unit 按钮1 (0x1601003B)".
std::string UnitContext(std::uint32_t window_id, std::uint32_t unit_id,
                        const std::string& name_utf8) {
  std::string s = "window " + Hex(window_id) + ", unit ";
  if (!name_utf8.empty()) s += name_utf8 + " ";
  return s + "(" + Hex(unit_id) + ")";
}

// Needs unit.kind to be set already, because the kind decides which event names are valid. The
// `events` key must be present, but its array may be empty.
void ReadEvents(TableReader& unit_reader, Unit& unit, std::span<const HandlerBinding> handlers) {
  const toml::array& list = unit_reader.Array("events");
  const std::vector<EventName> known = EventsOf(unit.kind);
  for (const toml::node& entry_node : list) {
    const auto* entry_table = entry_node.as_table();
    if (entry_table == nullptr) {
      unit_reader.FailAt(&entry_node,
                         "each entry of `events` must be a table "
                         "{ event = \"...\", handler = \"...\" }, not " +
                             TableReader::Describe(entry_node));
    }
    // Each entry gets its own reader, and so its own record of keys read, while sharing the unit's
    // context in messages.
    TableReader entry(*entry_table, unit_reader.context());
    std::string event_name = entry.Name("event");
    std::string handler_name = entry.Name("handler");
    entry.CheckAllKeysRead();

    // Points into `known`, which has to stay alive and unchanged until the binding is stored
    // below.
    const EventName* event = nullptr;
    for (const auto& e : known) {
      if (e.name == event_name) event = &e;
    }
    if (event == nullptr) {
      std::string names;
      for (const auto& e : known) names += (names.empty() ? "" : ", ") + std::string(e.name);
      entry.Fail("a " + std::string(KindName(unit.kind)) + " has no event `" + event_name + "`; " +
                 (names.empty() ? "it raises none" : "its events are " + names));
    }
    // HandlerFor returns the first binding that matches, so a second one for the same event would
    // never run; it is refused here instead.
    for (const auto& bound : unit.events) {
      if (bound.event == event->number) entry.Fail("event `" + event_name + "` is bound twice");
    }
    const HandlerBinding* handler = nullptr;
    for (const auto& h : handlers) {
      if (h.name == handler_name) handler = &h;
    }
    // A listed name with a null routine is treated like an absent one, so every stored binding has
    // a handler that is not null.
    if (handler == nullptr || handler->routine == nullptr) {
      std::string what = "event `" + event_name + "` names the handler \"";
      what += handler_name;
      what += "\", which the program does not have";
      entry.Fail(what);
    }
    unit.events.push_back(EventBinding{event->number, handler_name, handler->routine});
  }
}

Unit ReadUnit(const toml::table& table, std::uint32_t window_id, bool first_unit,
              std::span<const HandlerBinding> handlers) {
  // This reader serves only to obtain the identifier, which the context of the real reader `r`
  // needs.
  TableReader first(table, "window " + Hex(window_id) + ", a unit");
  Unit unit;
  unit.id = static_cast<std::uint32_t>(first.Integer("id", 0, kMaxId));

  // The context names the unit as soon as its name is known.
  std::string name_utf8;
  // A missing or non-text name is passed over here and leaves the context without it;
  // r.Text("name") below reports the problem.
  if (const auto* n = table.get_as<std::string>("name")) name_utf8 = n->get();
  TableReader r(table, UnitContext(window_id, unit.id, name_utf8));
  // Read again so that `r` also records the key; otherwise its CheckAllKeysRead would call `id` an
  // unknown setting.
  r.Integer("id", 0, kMaxId);

  // Kept for its source position. It is null when the key is missing, but r.Name then throws
  // before the pointer is used.
  const toml::node* kind_node = table.get("kind");
  std::string kind_name = r.Name("kind");
  auto kind = KindFromName(kind_name);
  if (!kind) {
    r.FailAt(kind_node,
             "the kind \"" + kind_name + "\" is unknown; the kinds are " + KindNameList());
  }
  unit.kind = *kind;
  // Together with the next check this gives a window exactly one unit of kind window, at the
  // front, where own_unit() looks for it.
  if (first_unit && unit.kind != Kind::kWindow) {
    r.FailAt(kind_node, "the first unit of a window must be its own unit, of kind \"window\"");
  }
  if (!first_unit && unit.kind == Kind::kWindow) {
    r.FailAt(kind_node, "only the first unit of a window may be of kind \"window\"");
  }
  unit.name = r.Text("name");
  unit.left = r.Int32("Left");
  unit.top = r.Int32("Top");
  // Sizes may be zero but not negative, whereas Left and Top take the full signed range, so a unit
  // can start outside its parent's area.
  unit.width = static_cast<std::int32_t>(r.Integer("Width", 0, INT32_MAX));
  unit.height = static_cast<std::int32_t>(r.Integer("Height", 0, INT32_MAX));
  unit.visible = r.Bool("Visible");
  unit.disabled = r.Bool("Disabled");
  unit.tab_stop = r.Bool("TabStop");
  unit.tab_order = r.Int32("TabOrder");
  r.Exactly("Cursor", "Default");
  unit.tag = r.Text("Tag");
  ReadEvents(r, unit, handlers);

  // The outer reader records only the key `settings`; the keys inside that table are tracked by
  // this separate reader and checked in ReadKindSettings.
  TableReader settings(r.Table("settings"), r.context());
  unit.settings = ReadKindSettings(unit.kind, settings);
  r.CheckAllKeysRead();
  return unit;
}

WindowEntry ReadWindow(const toml::table& table, std::span<const HandlerBinding> handlers) {
  TableReader first(table, "a window entry");
  WindowEntry window;
  window.id = static_cast<std::uint32_t>(first.Integer("id", 0, kMaxId));
  TableReader r(table, "window " + Hex(window.id));
  r.Integer("id", 0, kMaxId);

  const toml::array& units = r.Array("unit");
  std::set<std::uint32_t> ids;
  for (const toml::node& node : units) {
    const auto* unit_table = node.as_table();
    if (unit_table == nullptr) {
      r.FailAt(&node, "each `unit` must be a table, not " + TableReader::Describe(node));
    }
    // `window.units.empty()` is true only until the first push_back, so it marks the first unit.
    Unit unit = ReadUnit(*unit_table, window.id, window.units.empty(), handlers);
    // Unit identifiers must be unique within one window only: the set is local, so two windows may
    // each have a unit with the same identifier.
    if (!ids.insert(unit.id).second) {
      // The stored name is already GBK, so it is turned back into UTF-8 for the message.
      TableReader unit_reader(*unit_table, UnitContext(window.id, unit.id, GbkToUtf8(unit.name)));
      unit_reader.FailAt(unit_table->get("id"),
                         "the identifier " + Hex(unit.id) + " is used by another unit");
    }
    window.units.push_back(std::move(unit));
  }
  // own_unit() calls front(), which is undefined on an empty vector, so a window without units
  // must not get past here.
  if (window.units.empty()) r.Fail("the window has no units; its own unit must come first");
  r.CheckAllKeysRead();
  return window;
}

FormDescription ReadDocument(const toml::table& root, std::span<const HandlerBinding> handlers) {
  TableReader r(root, "the form description");
  FormDescription form;
  std::set<std::uint32_t> ids;
  // The `window` key is required, but an empty array passes and gives a form with no windows.
  for (const toml::node& node : r.Array("window")) {
    const auto* window_table = node.as_table();
    if (window_table == nullptr) {
      r.FailAt(&node, "each `window` must be a table, not " + TableReader::Describe(node));
    }
    WindowEntry window = ReadWindow(*window_table, handlers);
    if (!ids.insert(window.id).second) {
      TableReader(*window_table, "window " + Hex(window.id))
          .Fail("another window entry has the same identifier");
    }
    form.windows.push_back(std::move(window));
  }
  r.CheckAllKeysRead();
  return form;
}

}  // namespace

LoadResult LoadFormDescription(std::string_view toml_text,
                               std::span<const HandlerBinding> handlers) {
  LoadResult result;
  toml::table root;
  // Syntax errors come as the TOML library's own exception with its own position, so they are
  // worded here and not through LoadFailure.
  try {
    root = toml::parse(toml_text);
  } catch (const toml::parse_error& e) {
    const auto& where = e.source().begin;
    result.error = "line " + std::to_string(where.line) + ", column " +
                   std::to_string(where.column) +
                   ": the form description is not valid TOML: " + std::string(e.description());
    return result;
  }
  try {
    // The assignment happens only if ReadDocument returns, so after a failure `form` stays empty
    // and ok() is false.
    result.form = ReadDocument(root, handlers);
  } catch (const LoadFailure& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace varnelo::form
