/*
 * Runs the survey tool as a child process against a local test server and checks its exit status,
 * its output and the requests that arrived. A test starts a SurveyServer whose options shape the
 * replies, and tool() hands that server's two addresses to the child through environment
 * variables. The server must therefore exist before tool() is called, and it must outlive the run
 * because its request list is read afterwards.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/survey-server.h"

namespace {

// A status of -1 means that the tool could not be started or did not exit normally, so it can't be
// mistaken for an exit code.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs the tool with the server's addresses as its settings.
ToolRun tool(const SurveyServer &server, const std::vector<std::string> &args,
             const std::string &config_dir = "") {
  std::vector<std::string> argv{std::getenv("MAROLA_SURVEY_TOOL")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<gchar *> c_argv;
  // The pointers borrow the strings' own buffers, so argv must be complete before this loop and
  // stay untouched until the spawn returns.
  for (auto &arg : argv) c_argv.push_back(const_cast<gchar *>(arg.c_str()));
  c_argv.push_back(nullptr);
  // This is a copy of the environment, so the test process keeps its own. g_environ_setenv may
  // move the array, which is why its result is assigned back at each call.
  gchar **env = g_get_environ();
  env = g_environ_setenv(env, "MAROLA_UPLOAD_URL", server.upload_url().c_str(), TRUE);
  env = g_environ_setenv(env, "MAROLA_VERSION_URL", server.version_url().c_str(), TRUE);
  if (!config_dir.empty()) env = g_environ_setenv(env, "XDG_CONFIG_HOME", config_dir.c_str(), TRUE);
  gchar *out = nullptr, *err = nullptr;
  gint wait_status = 0;
  ToolRun run;
  if (g_spawn_sync(nullptr, c_argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err,
                   &wait_status, nullptr)) {
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    run.out = out;
    run.err = err;
  }
  // If the spawn failed, both pointers are still null, which g_free accepts.
  g_free(out);
  g_free(err);
  g_strfreev(env);
  return run;
}

TEST(ToolUpload, OneLinePerFileAndNothingMoves) {
  SurveyServer server({"--fail-upload", "b.MAROLA-Survey", "--upload-error", "Unknown member"});
  std::string dir = make_test_dir("ready");
  write_test_file(dir + "/a.MAROLA-Survey", "<survey/>\n");
  write_test_file(dir + "/b.MAROLA-Survey", "<survey/>\n");

  ToolRun run = tool(server, {"upload", dir + "/a.MAROLA-Survey", dir + "/b.MAROLA-Survey",
                              dir + "/missing.MAROLA-Survey"});

  // One accepted file doesn't make up for the other two: the run goes on through the list and
  // still ends with 1.
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_EQ(dir + "/a.MAROLA-Survey: uploaded\n" + dir +
                "/b.MAROLA-Survey: Failed to upload file: Unknown member\n" + dir +
                "/missing.MAROLA-Survey: Failed to read survey file " + dir +
                "/missing.MAROLA-Survey\n",
            run.out);
  EXPECT_TRUE(g_file_test((dir + "/a.MAROLA-Survey").c_str(), G_FILE_TEST_EXISTS));
  // Three paths but two requests: the missing file fails at reading and never reaches the server.
  EXPECT_EQ(2u, server.requests().size());
  EXPECT_EQ("<survey/>\n", read_test_file(server.store_dir() + "/a.MAROLA-Survey"));
}

TEST(ToolUpload, AllAcceptedIsSuccess) {
  SurveyServer server;
  std::string path = make_test_dir("ready") + "/a.MAROLA-Survey";
  write_test_file(path, "<survey/>\n");
  ToolRun run = tool(server, {"upload", path});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(path + ": uploaded\n", run.out);
}

TEST(ToolCheckUpdates, ComparesBothVersionsWithOurs) {
  std::string data = std::string(std::getenv("MAROLA_FIXTURES")) + "/window-data-set";
  struct Case {
    std::vector<std::string> server;
    int status;
    std::vector<std::string> lines;
  };
  // The first server reports our own versions and the second reports others; a difference is still
  // status 0. The third leaves a header out, and both queries count as failed although the HTTP
  // status is 200.
  const Case cases[] = {
      {{"--data-version", "2030-01-01 00:00:00", "--data-updated", "Jan 1"},
       0,
       {"program version: 1.1203.1006 (same as ours, 1.1203.1006)\n",
        "data version: 2030-01-01 00:00:00 (same as ours, 2030-01-01 00:00:00 in " + data + "/)\n",
        "data updated: Jan 1\n", "data address: http://127.0.0.1:"}},
      {{"--app-version", "2.0", "--app-url", "https://example.org/new", "--data-version", "2031",
        "--data-updated", "Jan 1"},
       0,
       {"program version: 2.0 (differs from ours, 1.1203.1006)\n",
        "program address: https://example.org/new\n", "data version: 2031 (differs from ours"}},
      {{"--omit-header", "X-Download-App-From", "--data-version", "2031"},
       1,
       {"program query failed: status 200 or a header missing (http://127.0.0.1:",
        "data query failed: status 200 or a header missing ("}},
  };
  for (const Case &c : cases) {
    SurveyServer server(c.server);
    ToolRun run = tool(server, {"check-updates", "--data", data});
    EXPECT_EQ(c.status, run.status) << run.out << run.err;
    // The lines are searched for as parts of the output because some stop early, such as the
    // address cut off before the server's port.
    for (const std::string &line : c.lines)
      EXPECT_NE(std::string::npos, run.out.find(line)) << line << "\n---\n" << run.out;
    // Two requests are expected in the failing case too, so a failed program query must not stop
    // the data query.
    EXPECT_EQ(2u, server.requests().size());
  }
}

// With --data the comparison is with that data set, whatever lies in the
// configuration folder (a newer copy, or a broken one).
TEST(ToolCheckUpdates, DataOptionIgnoresTheDownloadedCopy) {
  std::string data = std::string(std::getenv("MAROLA_FIXTURES")) + "/window-data-set";
  // The first copy is stamped 2099, later than the server's 2030, and the second can't be parsed.
  // Reading either would upset the "same as ours" line expected below.
  for (const char *local_info : {"version=1\ntimestamp=2099-01-01 00:00:00\n", "broken\n"}) {
    std::string config = make_test_dir("config");
    std::string local = config + "/MAROLA-Survey/data-files";
    g_mkdir_with_parents(local.c_str(), 0700);
    write_test_file(local + "/data-file-info.txt", local_info);
    SurveyServer server({"--data-version", "2030-01-01 00:00:00", "--data-updated", "Jan 1"});
    ToolRun run = tool(server, {"check-updates", "--data", data}, config);
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("(same as ours, 2030-01-01 00:00:00 in " + data + "/)"))
        << run.out;
  }
}

}  // namespace
