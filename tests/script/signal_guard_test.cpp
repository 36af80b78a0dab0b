// The run without the editor ended by a signal in the middle of a save: the lock file and
// the temporary files go, and the signal still ends it.
#include "script/signal_guard.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "commit/table_commit.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

TEST(SignalGuard, ASignalInASaveLeavesNoFilesOfItAndStillEndsTheRun) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    harness::TempDir dir;
    dir.Write("NEW.DBF", "old table");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As a shell's background job has it, Ctrl-C and Ctrl-\ would be ignored.
      for (const int s : {SIGINT, SIGQUIT}) ::signal(s, SIG_DFL);
      const script::SignalGuard guard;
      harness::ScriptedPc pc;
      commit::CommitOptions options;
      options.namedTemporaries = true;
      commit::TableCommit save(pc.machine, options);
      if (save.Begin("NEW.DBF") != 0 || harness::DirectoryNames(dir.path()).size() != 3) _exit(2);
      raise(signal);
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(harness::DirectoryNames(dir.path()), (Names{"NEW.DBF"}));
  }
}

TEST(SignalGuard, LeavesWhatTheCallerSetAndPutsBackWhatItChanged) {
  signal(SIGHUP, SIG_IGN);
  {
    const script::SignalGuard guard;
    struct sigaction hup {
    }, term{}, pipe{};
    sigaction(SIGHUP, nullptr, &hup);
    sigaction(SIGTERM, nullptr, &term);
    sigaction(SIGPIPE, nullptr, &pipe);
    EXPECT_EQ(hup.sa_handler, SIG_IGN);  // as under nohup
    EXPECT_NE(term.sa_handler, SIG_DFL);
    EXPECT_EQ(pipe.sa_handler, SIG_IGN);  // a write to a closed pipe fails with EPIPE
  }
  struct sigaction term {
  }, pipe{};
  sigaction(SIGTERM, nullptr, &term);
  sigaction(SIGPIPE, nullptr, &pipe);
  EXPECT_EQ(term.sa_handler, SIG_DFL);
  EXPECT_EQ(pipe.sa_handler, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
}

}  // namespace
