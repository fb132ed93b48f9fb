/*
 * Reads objects off the accessibility bus into plain C++ values and turns events into strings a
 * test can compare. Look and Children do the reading, and the lookups by role or name are built on
 * them. Listen has to come before the input whose events are wanted; OnEvent then appends to
 * events_ while the main loop runs, which WaitUntil sees to. Strings and references that libatspi
 * hands over are released here, through Take, Object or an explicit unref.
 */
#include "a11y/bus/atspi_client.h"

#include <thread>

namespace a11y_bus {
namespace {

// Frees the string once it is copied, so the caller must own it. Null becomes an empty string.
std::string Take(gchar* text) {
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// Keeps the first message only, but clears the error each time, because GLib expects a null GError
// when the same variable is passed to the next call. If reading the role fails and then the name
// fails too, the role's message stays.
void Note(GError** error, std::string* first) {
  if (*error != nullptr) {
    if (first->empty()) *first = (*error)->message;
    g_clear_error(error);
  }
}

std::string StateNick(AtspiStateType state) {
  // The reference keeps the enum class loaded while the nick is read; the nick is copied before it
  // is dropped. A state without an enum entry comes out as its number.
  GEnumClass* states = static_cast<GEnumClass*>(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
  const GEnumValue* value = g_enum_get_value(states, state);
  std::string nick = value != nullptr ? value->value_nick : std::to_string(state);
  g_type_class_unref(states);
  return nick;
}

}  // namespace

Client::Client() { atspi_init(); }

Client::~Client() {
  if (listener_ != nullptr) {
    atspi_event_listener_deregister(listener_, "object:", nullptr);
    g_object_unref(listener_);
  }
}

bool Client::HasApplication(const std::string& name) {
  Object desktop(atspi_get_desktop(0));
  // Without this, an application that has left could still be found in the client's cached
  // desktop.
  atspi_accessible_clear_cache(desktop.get());
  for (const Object& app : Children(desktop.get())) {
    if (Look(app.get()).name == name) return true;
  }
  return false;
}

Object Client::WaitForApplication(const std::string& name, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    Object desktop(atspi_get_desktop(0));
    // Read anew each time: what the client remembers of the desktop may be older.
    atspi_accessible_clear_cache(desktop.get());
    for (Object& app : Children(desktop.get())) {
      GError* error = nullptr;
      const std::string found = Take(atspi_accessible_get_name(app.get(), &error));
      g_clear_error(&error);
      if (found == name) return std::move(app);
    }
    // Tested after a whole pass, so the desktop is read at least once even with a limit of zero.
    if (std::chrono::steady_clock::now() > deadline) return nullptr;
    // A pause whose condition never holds: about 100 ms that still serve the main loop, where a
    // plain sleep would leave the client's events waiting.
    WaitUntil([] { return false; }, std::chrono::milliseconds(100));
  }
}

Seen Client::Look(AtspiAccessible* object) {
  Seen seen;
  GError* error = nullptr;
  seen.role = Take(atspi_accessible_get_role_name(object, &error));
  Note(&error, &seen.error);
  seen.name = Take(atspi_accessible_get_name(object, &error));
  Note(&error, &seen.error);
  seen.description = Take(atspi_accessible_get_description(object, &error));
  Note(&error, &seen.error);
  if (AtspiStateSet* states = atspi_accessible_get_state_set(object)) {
    GArray* list = atspi_state_set_get_states(states);
    for (guint i = 0; i < list->len; ++i) {
      seen.states.insert(StateNick(g_array_index(list, AtspiStateType, i)));
    }
    g_array_free(list, TRUE);
    g_object_unref(states);
  }
  // Having the interface is recorded apart from the text, so an empty field (has_text true, text
  // "") differs from an object without text.
  if (AtspiText* text = atspi_accessible_get_text_iface(object)) {
    seen.has_text = true;
    // An end offset of -1 means up to the end of the text.
    seen.text = Take(atspi_text_get_text(text, 0, -1, &error));
    Note(&error, &seen.error);
    seen.caret = atspi_text_get_caret_offset(text, &error);
    Note(&error, &seen.error);
    seen.characters = atspi_text_get_character_count(text, &error);
    Note(&error, &seen.error);
    g_object_unref(text);
  }
  if (AtspiAction* action = atspi_accessible_get_action_iface(object)) {
    const int count = atspi_action_get_n_actions(action, &error);
    Note(&error, &seen.error);
    for (int i = 0; i < count; ++i) {
      seen.actions.push_back(Take(atspi_action_get_action_name(action, i, &error)));
      Note(&error, &seen.error);
    }
    g_object_unref(action);
  }
  if (GArray* relations = atspi_accessible_get_relation_set(object, &error)) {
    for (guint i = 0; i < relations->len; ++i) {
      AtspiRelation* relation = g_array_index(relations, AtspiRelation*, i);
      // Only the first target of a labelled-by relation is read. Each relation in the array is
      // unreferenced in the loop, before the array itself is freed.
      if (atspi_relation_get_relation_type(relation) == ATSPI_RELATION_LABELLED_BY &&
          atspi_relation_get_n_targets(relation) > 0) {
        Object target(atspi_relation_get_target(relation, 0));
        seen.labelled_by = Take(atspi_accessible_get_name(target.get(), &error));
        Note(&error, &seen.error);
      }
      g_object_unref(relation);
    }
    g_array_free(relations, TRUE);
  }
  Note(&error, &seen.error);
  if (AtspiComponent* component = atspi_accessible_get_component_iface(object)) {
    if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error)) {
      seen.extents = *r;
      g_free(r);
    }
    Note(&error, &seen.error);
    g_object_unref(component);
  }
  return seen;
}

std::vector<Object> Client::Children(AtspiAccessible* object) {
  std::vector<Object> out;
  GError* error = nullptr;
  const int count = atspi_accessible_get_child_count(object, &error);
  g_clear_error(&error);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
    g_clear_error(&error);
    // A child that comes back null is left out, so positions in the result can be lower than the
    // child's index on the bus.
    if (child != nullptr) out.emplace_back(child);
  }
  return out;
}

Object Client::Child(AtspiAccessible* parent, const std::string& role, const std::string& name) {
  // Reads each child in full with Look until one matches. The match is moved out of the temporary
  // vector; the other children are released with it.
  for (Object& child : Children(parent)) {
    const Seen seen = Look(child.get());
    if (seen.role == role && (name.empty() || seen.name == name)) return std::move(child);
  }
  return nullptr;
}

bool Client::DoAction(AtspiAccessible* object, int index, std::string* error) {
  AtspiAction* action = atspi_accessible_get_action_iface(object);
  if (action == nullptr) {
    *error = "the object has no actions";
    return false;
  }
  GError* failure = nullptr;
  const bool done = atspi_action_do_action(action, index, &failure) != FALSE;
  // *error is written only when there is a message, so it keeps its old value after a success.
  if (failure != nullptr) *error = failure->message;
  g_clear_error(&failure);
  g_object_unref(action);
  return done;
}

void Client::Listen(const std::vector<std::string>& types) {
  // One listener serves every call, so later calls add types to it. It holds this object's
  // address, which is why the client must stay where it is.
  if (listener_ == nullptr) listener_ = atspi_event_listener_new(&Client::OnEvent, this, nullptr);
  for (const std::string& type : types) {
    atspi_event_listener_register(listener_, type.c_str(), nullptr);
  }
}

void Client::OnEvent(AtspiEvent* event, void* self) {
  std::string data;
  // Events that carry neither a string nor an object leave data empty, as a caret move does:
  // "object:text-caret-moved 1 0 |entry 车牌号码".
  if (G_VALUE_HOLDS_STRING(&event->any_data)) {
    data =
        g_value_get_string(&event->any_data) != nullptr ? g_value_get_string(&event->any_data) : "";
  } else if (G_VALUE_HOLDS(&event->any_data, ATSPI_TYPE_ACCESSIBLE)) {
    auto* carried = static_cast<AtspiAccessible*>(g_value_get_object(&event->any_data));
    if (carried != nullptr) {
      GError* error = nullptr;
      data = Take(atspi_accessible_get_name(carried, &error));
      g_clear_error(&error);
    }
  }
  GError* error = nullptr;
  // Role and name are asked for while the event is being handled; they are not part of the event.
  const std::string role = Take(atspi_accessible_get_role_name(event->source, &error));
  g_clear_error(&error);
  const std::string name = Take(atspi_accessible_get_name(event->source, &error));
  g_clear_error(&error);
  static_cast<Client*>(self)->events_.push_back(
      std::string(event->type) + " " + std::to_string(event->detail1) + " " +
      std::to_string(event->detail2) + " " + data + "|" + role + " " + name);
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

bool Client::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is checked before the clock, so one that already holds succeeds whatever the
  // limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration does not block; the short sleep comes only when nothing was dispatched, so
    // queued events are drained without delay.
    if (!g_main_context_iteration(nullptr, FALSE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return true;
}

}  // namespace a11y_bus
