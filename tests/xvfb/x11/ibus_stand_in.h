// A stand-in for the IBus daemon and its engine, for what a real one does only by chance: it
// takes IBus's name (org.freedesktop.IBus) on a session bus of the test's own, gives out one
// input context, and answers the keys offered to it (ProcessKeyEvent) the way the test sets:
// late, never, or with an answer of the wrong shape, taking letters into a composition or
// leaving every key to the program. It serves in a thread of its own and records the keys
// it was offered.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace xvfb {

class IbusStandIn {
 public:
  enum class Answer {
    kTakeLetters,  // a to z are its own, shown as a growing composition; the rest are not
    kTakeNothing,  // false for every key
    kNotABoolean,  // a string where the answer's boolean belongs
    kError,        // an error reply
    kNever,        // no answer at all
  };
  struct Policy {
    Answer answer = Answer::kTakeNothing;
    std::chrono::milliseconds delay{0};  // between the offer and its answer
  };
  // Bit 30 of an offered key's state: the key was let go.
  static constexpr std::uint32_t kReleased = 1u << 30;
  struct Offered {
    std::uint32_t keysym;
    bool released;
  };

  IbusStandIn() = default;
  ~IbusStandIn();
  IbusStandIn(const IbusStandIn&) = delete;
  IbusStandIn& operator=(const IbusStandIn&) = delete;

  // Connects to the bus at `address` and takes IBus's name; false with *error when it cannot.
  bool Start(const std::string& address, Policy policy, std::string* error);
  // Answers from now on as `policy` says; keys it holds unanswered are answered so too, now.
  void SetPolicy(Policy policy);
  // The keys offered so far, oldest first.
  std::vector<Offered> OfferedKeys();
  // How many keys it has answered.
  int Answered();

 private:
  struct Held {
    DBusMessage* call;
    std::chrono::steady_clock::time_point due;
    Policy policy;
  };
  void Serve();
  void Handle(DBusMessage* message);
  void AnswerKey(const Held& held);

  DBusConnection* connection_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  Policy policy_;
  bool policy_changed_ = false;
  std::vector<Offered> offered_;
  int answered_ = 0;
  // Only the serving thread touches these.
  std::deque<Held> held_;
  std::string composition_;
};

}  // namespace xvfb
