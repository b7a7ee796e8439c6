/*
 * Loads the data set on a second thread; wait() then prints that thread's captured log or loads
 * again on the calling thread.
 */
#include "core/app/data-set-reading.h"

#include <system_error>

#include "core/app/my-app.h"
#include "core/base/report.h"
#include "core/base/status.h"

DataSetReading::DataSetReading(MyApp &app) : app(app) {
  try {
    reading = std::async(std::launch::async, [&app] {
      Ahead ahead;
      MessageLog::Capture capture(ahead.log);
      HeldReports held;
      try {
        // Held reports spoil the result even with STATUS_OK, so that wait() repeats the load.
        ahead.clean = app.load_program_data() == STATUS_OK && !held.any();
      } catch (const HeldReports::Fatal &) {
      }
      return ahead;
    });
  } catch (const std::system_error &) {
    // Read in wait() instead.
  }
}

void DataSetReading::wait() {
  if (reading.valid()) {
    const Ahead ahead = reading.get();
    if (ahead.clean) {
      ahead.log.print();
      return;
    }
  }
  MyApp::check_data_loaded(app.load_program_data());
}
