// Every unit test program starts glibmm and giomm as the program and the
// tool do: the core's folder and file operations wrap GIO objects, which
// without it are left unwrapped with a critical each.
#include <giomm/init.h>
#include <glibmm/init.h>
#include <gtest/gtest.h>

namespace {

class GioEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    Glib::init();
    Gio::init();
  }
};

::testing::Environment *const registered = ::testing::AddGlobalTestEnvironment(new GioEnvironment);

}  // namespace
