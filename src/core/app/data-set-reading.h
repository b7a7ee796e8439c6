#pragma once

#include <future>

#include "core/data/message-log.h"

class MyApp;

// The program's data set, chosen and loaded into the application object on a
// thread of its own from the moment this is made, so that the toolkit starts
// meanwhile. Nothing else touches the application object until wait().
class DataSetReading {
 public:
  explicit DataSetReading(MyApp &app);
  DataSetReading(const DataSetReading &) = delete;
  DataSetReading &operator=(const DataSetReading &) = delete;

  // Waits for the reading and prints what it said. A reading that had an
  // error to show (or no thread to run on) is done again here, where the
  // error can be shown; a data set that cannot be loaded is a fatal error, as
  // for MyApp's loading constructor.
  void wait();

 private:
  struct Ahead {
    bool clean = false;  // loaded, with nothing to show
    MessageLog log;
  };
  MyApp &app;
  std::future<Ahead> reading;
};
