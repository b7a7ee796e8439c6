#pragma once

#include <string>
#include <utility>
#include <vector>

// What a table read ahead on another thread would have printed, kept so that
// it can be printed when the table's turn comes, exactly as it would have been.
class MessageLog {
 public:
  // While one lives, what this thread says goes into `log`.
  class Capture {
   public:
    explicit Capture(MessageLog &log);
    ~Capture();
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;

   private:
    MessageLog *saved;
  };

  void add(std::string text, bool flush) { parts.emplace_back(std::move(text), flush); }
  // Prints it all on standard output, flushing where the messages did; into
  // the thread's log instead while another one captures.
  void print() const;
  // All of it as one text.
  std::string text() const;

 private:
  std::vector<std::pair<std::string, bool>> parts;
};

// printf on standard output, or into the thread's log while one captures.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// debug_printf, or into the thread's log while one captures.
void say_debug(int threshold, const char *format, ...) __attribute__((format(printf, 2, 3)));
