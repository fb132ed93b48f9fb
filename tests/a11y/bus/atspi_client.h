// The tests' own AT-SPI client, on Debian's libatspi: what a screen reader sees of an
// application on the accessibility bus (its objects with their roles, names, states, texts,
// actions, relations and extents) and the events it hears. One client a process: libatspi keeps
// one connection, to the bus the session's launcher names.
#pragma once

#include <atspi/atspi.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace a11y_bus {

struct Unref {
  void operator()(AtspiAccessible* object) const { g_object_unref(object); }
};
using Object = std::unique_ptr<AtspiAccessible, Unref>;

// One object as a client reads it; `error` holds the first failure (a stale object's).
struct Seen {
  std::string role;  // AT-SPI's role name: "push button", "entry", ...
  std::string name;
  std::string description;
  std::set<std::string> states;  // AT-SPI's nicks: "focused", "single-line", ...
  bool has_text = false;
  std::string text;
  int caret = -1;
  int characters = 0;
  std::vector<std::string> actions;
  std::string labelled_by;  // the name of the object the labelled-by relation names
  AtspiRect extents{};      // on the screen
  std::string error;

  bool Has(const std::string& state) const { return states.count(state) != 0; }
};

class Client {
 public:
  Client();
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The application with this name on the desktop, once it has registered; null after limit.
  Object WaitForApplication(const std::string& name, std::chrono::milliseconds limit);
  // Whether the desktop holds an application of this name now.
  bool HasApplication(const std::string& name);

  static Seen Look(AtspiAccessible* object);
  static std::vector<Object> Children(AtspiAccessible* object);
  // The first child of this role (and name, unless empty); null for none.
  static Object Child(AtspiAccessible* parent, const std::string& role,
                      const std::string& name = "");
  // Action `index` done; false with the error's message in *error.
  static bool DoAction(AtspiAccessible* object, int index, std::string* error);

  // Events of these types ("object:text-changed", "focus:", ...) are recorded from now on, each
  // as "type detail1 detail2 data|role name": data the event's text (a text change's
  // characters), or the name of the object it carries.
  void Listen(const std::vector<std::string>& types);
  const std::vector<std::string>& events() const { return events_; }
  // Serves the client's main loop until done() holds; false if it did not within limit.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

 private:
  static void OnEvent(AtspiEvent* event, void* self);

  AtspiEventListener* listener_ = nullptr;
  std::vector<std::string> events_;
};

}  // namespace a11y_bus
