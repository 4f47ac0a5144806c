#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli_files.h"
#include "platform/pseudo_terminal.h"

namespace {

namespace fs = std::filesystem;
using quorvane::cli_test::DataFile;
using quorvane::cli_test::Quoted;
using quorvane::cli_test::ReadBytes;

// The user's data folder is moved into the test's folder: captures never land in the real one.
std::string CommandLine(const fs::path& dir, const std::vector<std::string>& args) {
  std::string command = "cd " + Quoted(dir.string()) + " && XDG_DATA_HOME=" + Quoted((dir / "data").string()) + " " +
                        Quoted(QUORVANE_CLI);
  for (const auto& arg : args) command += " " + Quoted(arg);
  return command;
}

struct RunResult {
  int status = -1;
  std::string err;
  std::string out;
};

int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1; }

// The simulated instrument runs beside the tool under test, each in its own process, over a real
// pseudo-terminal; the simulator's first output line is the device to use.
class TransferTest : public ::testing::Test {
 protected:
  TransferTest() {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("quorvane-transfer-test-" + std::to_string(seed()));
    fs::create_directories(dir_);
  }
  ~TransferTest() override {
    if (simulator_) pclose(simulator_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Starts the simulator and gives its device path.
  std::string StartSimulator(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"simulate"};
    all.insert(all.end(), args.begin(), args.end());
    simulator_ = popen((CommandLine(dir_, all) + " 2>simulator.log </dev/null").c_str(), "r");
    if (!simulator_) return {};
    char line[256] = {};
    if (!fgets(line, sizeof line, simulator_)) return {};
    std::string device(line);
    if (!device.empty() && device.back() == '\n') device.pop_back();
    return device;
  }

  int WaitForSimulator() {
    const int raw = pclose(simulator_);
    simulator_ = nullptr;
    return ExitStatus(raw);
  }

  RunResult Run(const std::vector<std::string>& args) {
    const int raw = std::system((CommandLine(dir_, args) + " 2>stderr.log </dev/null >stdout.log").c_str());
    RunResult result{ExitStatus(raw), ReadBytes(dir_ / "stderr.log"), ReadBytes(dir_ / "stdout.log")};
    fs::remove(dir_ / "stderr.log");
    fs::remove(dir_ / "stdout.log");
    return result;
  }

  std::string Read(const std::string& name) { return ReadBytes(dir_ / name); }

  // The tool started beside the test, which then plays the instrument. A file size limit is set in
  // the child before the tool starts, as `ulimit -f` does in a shell.
  pid_t Spawn(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<std::string> all = {QUORVANE_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string data = (dir_ / "data").string();
    logsAtSpawn_ = CaptureLogs();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir_.c_str()) != 0) _exit(126);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open("stdout.log", O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open("stderr.log", O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    // An ignored signal stays ignored across exec: the tool must get the default, as from a shell.
    std::signal(SIGXFSZ, SIG_DFL);
    if (fileSizeLimit != RLIM_INFINITY) {
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }

  RunResult Finish(pid_t pid) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    RunResult result{ExitStatus(raw), ReadBytes(dir_ / "stderr.log"), ReadBytes(dir_ / "stdout.log")};
    if (WIFSIGNALED(raw)) result.err += "<killed by signal " + std::to_string(WTERMSIG(raw)) + ">";
    return result;
  }

  // Whether the child `pid` still runs; it stays there for Finish to collect.
  static bool Alive(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }

  // Waits until process `pid` has `device` open (or gives up after a while).
  static bool WaitForOpen(pid_t pid, const std::string& device) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    while (std::chrono::steady_clock::now() < giveUp) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(fds, error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == device) return true;
      }
      if (!Alive(pid)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The capture logs there are: in the user's transfers folder, and named ones (FILE.raw.log) here.
  std::size_t CaptureLogs() const {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir_ / "data" / "quorvane" / "transfers", error))
      count += entry.path().extension() == ".log";
    for (const auto& entry : fs::directory_iterator(dir_, error)) count += entry.path().string().ends_with(".raw.log");
    return count;
  }

  // Until the tool spawned last has opened `device` and begun its capture: the port is set by then,
  // and what waited in it before has been set aside. Bytes written earlier may count as waiting.
  bool WaitForStart(pid_t pid, const std::string& device) {
    if (!WaitForOpen(pid, device)) return false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CaptureLogs() <= logsAtSpawn_) {
      if (!Alive(pid) || std::chrono::steady_clock::now() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  // Until the tool has set the terminal to mark errors in the stream (PARMRK): bytes written
  // before that pass unmarked, and a 0xFF pair would read as one 0xFF. A busy machine can open
  // the port well before it sets it.
  static bool WaitForMarkedErrors(const std::string& device) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
      const int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
      termios settings{};
      const bool marked = fd >= 0 && tcgetattr(fd, &settings) == 0 && (settings.c_iflag & PARMRK) != 0;
      if (fd >= 0) close(fd);
      if (marked) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // A pseudo-terminal whose master side the test holds; nobody holds its slave yet.
  static quorvane::PseudoTerminal Instrument() {
    auto opened = quorvane::PseudoTerminal::Open();
    EXPECT_TRUE(opened.Ok());
    return std::move(opened.Value());
  }

  // Writes `bytes` in pieces while the tool `pid` lives; false when it died on the way.
  static bool Export(quorvane::PseudoTerminal& pty, pid_t pid, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += 1024) {
      if (!Alive(pid) || !pty.Write(bytes.substr(at, 1024))) return false;
    }
    return true;
  }

  static std::string ReadRecord(quorvane::PseudoTerminal& pty) {
    std::string got;
    while (!got.ends_with("\r\n")) {
      auto bytes = pty.Read(5000);
      if (!bytes) break;
      got += *bytes;
    }
    return got;
  }

  // The .raw files in the user's transfers folder.
  std::vector<std::string> Captures() {
    std::vector<std::string> raws;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir_ / "data" / "quorvane" / "transfers", error)) {
      if (entry.path().extension() == ".raw") raws.push_back(entry.path().string());
    }
    return raws;
  }

  fs::path dir_;
  FILE* simulator_ = nullptr;
  std::size_t logsAtSpawn_ = 0;
};

// The binary job goes out as the instrument's lines (angles in seconds, E before N) and comes back
// as the same rows: the file equals what convert writes from the job itself.
TEST_F(TransferTest, ReceiveFromTheSimulatedInstrument) {
  const std::string device = StartSimulator({"--export", DataFile("mixed_job.mea"), "--delay", "1"});
  ASSERT_FALSE(device.empty());
  const RunResult run = Run({"receive", "--port", device, "job.txt"});
  EXPECT_EQ(run.status, 0);
  // Not a terminal: no running count, only what came.
  EXPECT_EQ(run.err, "quorvane-cli: " + device + ": 16 lines received\n");
  EXPECT_EQ(WaitForSimulator(), 0);
  EXPECT_EQ(Read("simulator.log"), "exported 16 lines\n");
  EXPECT_EQ(Read("job.txt"), ReadBytes(DataFile("mixed_job.txt")));
}

// The capture of a reception, taken from the history, replays to the same file, byte for byte; a
// framing other than 8N1 is taken and logged.
TEST_F(TransferTest, AReceptionReplaysFromItsCapture) {
  const std::string device = StartSimulator({"--export", DataFile("mixed_job.mea"), "--delay", "1"});
  ASSERT_FALSE(device.empty());
  const RunResult run =
      Run({"receive", "--port", device, "--data-bits", "7", "--parity", "even", "--stop-bits", "2", "job.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorvane-cli: " + device + ": 16 lines received\n");
  EXPECT_EQ(WaitForSimulator(), 0);
  ASSERT_EQ(Read("job.txt"), ReadBytes(DataFile("mixed_job.txt")));

  const RunResult history = Run({"transfers"});
  EXPECT_EQ(history.status, 0);
  EXPECT_EQ(history.err, "");
  const fs::path folder = dir_ / "data" / "quorvane" / "transfers";
  ASSERT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), 1) << history.out;
  const std::string fields = history.out.substr(history.out.find('\t'));
  const std::string raw =
      history.out.substr(history.out.rfind('\t') + 1, history.out.size() - history.out.rfind('\t') - 2);
  EXPECT_EQ(fields.substr(0, fields.rfind('\t') + 1),
            "\treceive\t" + device + " 115200 7E2\t" + std::to_string(fs::file_size(raw)) + "\t16 lines\tcomplete\t");
  EXPECT_EQ(fs::path(raw).parent_path(), folder);
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(raw).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_EQ(Run({"replay", raw, "again.txt"}).status, 0);
  EXPECT_EQ(Read("again.txt"), Read("job.txt"));
  EXPECT_EQ(Run({"replay", "--keep", "angle", raw, "mixed_keep1.gt7"}).status, 0);
  EXPECT_EQ(Read("mixed_keep1.gt7"), ReadBytes(DataFile("mixed_keep1.gt7")));
}

// A long export at 115200 baud arrives without a lost or repeated row. The records are numbered
// through their names, so any loss or repeat shows in the file. The simulator paces its lines as
// the real line would (11,520 bytes a second), so 100,000 lines take five minutes: the suite sends
// 2,000 (about 8 s); QUORVANE_RECEPTION_LINES=100000 runs the full count.
TEST_F(TransferTest, LongReceptionArrivesWhole) {
  const char* wanted = std::getenv("QUORVANE_RECEPTION_LINES");
  const int lines = wanted ? std::atoi(wanted) : 2000;
  ASSERT_GT(lines, 0);
  const std::string sample = ReadBytes(DataFile("mixed_job.mea"));
  // The sample's first record: a station (type 1) of 56 bytes with its name in bytes 1..9.
  const std::string station = sample.substr(1, 56);
  ASSERT_EQ(station[0], '\x01');
  std::string job(1, '\x01');
  for (int i = 0; i < lines / 2; ++i) {
    std::string record = station;
    const std::string name = "N" + std::to_string(i);
    std::fill(record.begin() + 1, record.begin() + 10, '\0');
    std::copy(name.begin(), name.end(), record.begin() + 1);
    job += record;
  }
  std::ofstream(dir_ / "long.mea", std::ios::binary) << job;
  ASSERT_EQ(Run({"convert", "long.mea", "expected.txt"}).status, 0);

  const std::string device = StartSimulator({"--baud", "115200", "--export", "long.mea", "--delay", "1"});
  ASSERT_FALSE(device.empty());
  const RunResult run = Run({"receive", "--port", device, "--baud", "115200", "long.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorvane-cli: " + device + ": " + std::to_string(lines / 2 * 2) + " lines received\n");
  EXPECT_EQ(WaitForSimulator(), 0);
  EXPECT_EQ(Read("simulator.log"), "exported " + std::to_string(lines / 2 * 2) + " lines\n");
  const std::string expected = Read("expected.txt");
  const std::string received = Read("long.txt");
  EXPECT_EQ(std::count(received.begin(), received.end(), '\n'), lines / 2 * 2);
  EXPECT_TRUE(received == expected) << "the received rows differ from the job's";
}

TEST_F(TransferTest, SendToTheSimulatedInstrument) {
  const std::string device = StartSimulator({"--import", "records.txt", "--delay", "1"});
  ASSERT_FALSE(device.empty());
  const RunResult run =
      Run({"send", "--port", device, "--in-layout", "1", "--capture", "upload.raw", DataFile("upload_points.txt")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorvane-cli: " + device + ": 5 of 5 records sent\n");
  EXPECT_EQ(WaitForSimulator(), 0);
  EXPECT_EQ(Read("simulator.log"), "received 5 records\n");
  EXPECT_EQ(Read("records.txt"), ReadBytes(DataFile("upload_points.records")));
  // The named capture: the instrument's requests as they came, the records in the log.
  EXPECT_EQ(Read("upload.raw").substr(0, 18), "OK\rOK\rOK\rOK\rOK\rOK\r");
  const std::string log = Read("upload.raw.log");
  EXPECT_NE(log.find("direction send\n"), std::string::npos) << log;
  EXPECT_NE(log.find("queue 5\n"), std::string::npos) << log;
  EXPECT_NE(log.find("records 5\n"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(dir_ / "data" / "quorvane" / "transfers")) << "a named capture only";
}

struct FailureCase {
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST_F(TransferTest, FailuresBeforeAnyTransfer) {
  std::ofstream(dir_ / "empty.txt") << ",1,2,3,C\r\nP2,1,2,3,C\r\n";
  std::ofstream(dir_ / "exists.txt") << "keep";
  std::ofstream(dir_ / "half.raw") << "\r\nEST     P1,1.5";
  const FailureCase cases[] = {
      {{"receive", "--port", "/dev/quorvane-no-such-port", "out.txt"},
       1,
       "quorvane-cli: /dev/quorvane-no-such-port: no such serial port\n"},
      {{"--lang", "zh", "receive", "--port", "ttyQUORVANE9", "out.txt"}, 1, "quorvane-cli: ttyQUORVANE9: 串口不存在\n"},
      {{"send", "--port", "ttyQUORVANE9", DataFile("upload_points.txt")},
       1,
       "quorvane-cli: ttyQUORVANE9: no such serial port\n"},
      {{"send", "--port", "ttyQUORVANE9", "empty.txt"},
       1,
       "quorvane-cli: empty.txt: Can not upload an empty file to the instrument!\n"},
      {{"send", "--port", "ttyQUORVANE9", "missing.txt"}, 1, "quorvane-cli: missing.txt: unable to open file\n"},
      {{"receive", "--port", "ttyQUORVANE9", "exists.txt"},
       1,
       "quorvane-cli: exists.txt exists; use --force to replace it\n"},
      {{"receive", "out.txt"}, 2, "quorvane-cli: receive: expected --port DEV OUTPUT\n"},
      {{"receive", "--port", "ttyS0", "--baud", "115201", "out.txt"},
       2,
       "quorvane-cli: --baud: invalid value '115201'\n"},
      {{"send", "--port", "ttyS0", "--in-sep", "semicolon", "in.txt"},
       2,
       "quorvane-cli: --in-sep: invalid value 'semicolon'\n"},
      {{"receive", "--port", "ttyS0", "--in-layout", "2", "out.txt"},
       2,
       "quorvane-cli: unknown option '--in-layout' (see --help)\n"},
      {{"simulate", "--export", "a.mea", "--import", "b.txt"},
       2,
       "quorvane-cli: simulate: expected --export FILE | --import OUTPUT\n"},
      {{"receive", "--port", "ttyS0", "--data-bits", "6", "out.txt"},
       2,
       "quorvane-cli: --data-bits: invalid value '6'\n"},
      {{"receive", "--port", "ttyS0", "--parity", "mark", "out.txt"},
       2,
       "quorvane-cli: --parity: invalid value 'mark'\n"},
      {{"send", "--port", "ttyS0", "--stop-bits", "1.5", DataFile("upload_points.txt")},
       2,
       "quorvane-cli: --stop-bits: invalid value '1.5'\n"},
      {{"receive", "--port", "ttyQUORVANE9", "--capture", "exists.txt", "out.txt"},
       1,
       "quorvane-cli: exists.txt exists; use --force to replace it\n"},
      {{"replay", "missing.raw", "out.txt"}, 1, "quorvane-cli: Cannot read the capture missing.raw\n"},
      {{"replay", "half.raw", "out.txt"}, 1, "quorvane-cli: half.raw: the capture holds no complete line\n"},
      {{"replay", "half.raw", "exists.txt"}, 1, "quorvane-cli: exists.txt exists; use --force to replace it\n"},
      {{"replay", "half.raw"}, 2, "quorvane-cli: replay: expected CAPTURE OUTPUT\n"},
      {{"replay", "--port", "ttyS0", "half.raw", "out.txt"}, 2, "quorvane-cli: unknown option '--port' (see --help)\n"},
      {{"transfers"}, 0, "quorvane-cli: no transfer recorded in " + (dir_ / "data/quorvane/transfers").string() + "\n"},
      // Found before the port is opened, not after the whole transfer.
      {{"receive", "--port", "ttyQUORVANE9", "missing/out.txt"},
       1,
       "quorvane-cli: Cannot create file missing/out.txt\n"},
      {{"receive", "--port", "", "out.txt"}, 2, "quorvane-cli: --port: invalid value ''\n"},
      {{"send", "--port", "", DataFile("upload_points.txt")}, 2, "quorvane-cli: --port: invalid value ''\n"},
      {{"replay", "--shared-port", "half.raw", "out.txt"},
       2,
       "quorvane-cli: unknown option '--shared-port' (see --help)\n"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists(dir_ / "out.txt"));
  }
  EXPECT_EQ(Read("exists.txt"), "keep");
  EXPECT_FALSE(fs::exists(dir_ / "data")) << "no capture of a transfer that never started";
}

// At a file size limit the capture stops growing, the tool says where and why, and the reception
// goes on to its end: the job is saved whole. The lines carry blanks the parser trims, so the
// capture reaches the limit while the job file stays far below it.
TEST_F(TransferTest, AFileSizeLimitStopsOnlyTheCapture) {
  auto pty = Instrument();
  const pid_t tool = Spawn({"receive", "--port", pty.SlavePath(), "job.txt"}, 16 * 1024);
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  std::string job;
  for (int i = 0; i < 100; ++i) job += "EST     P" + std::to_string(i) + ",1.5,C" + std::string(300, ' ') + "\r\n";
  EXPECT_TRUE(Export(pty, tool, job));
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string saved = Read("job.txt");
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 100);
  EXPECT_NE(saved.find("STA     ,P99,1.5,C,\r\n"), std::string::npos);
  const auto captures = Captures();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_LE(fs::file_size(captures[0]), 16u * 1024);
  EXPECT_EQ(run.err, "quorvane-cli: warning: the capture " + captures[0] + " is incomplete (File too large)\n" +
                         "quorvane-cli: " + pty.SlavePath() + ": 100 lines received\n");
}

// A capture that cannot be made at all is named by its folder, with the system's reason.
TEST_F(TransferTest, ACaptureThatCannotBeMadeSaysWhereAndWhy) {
  std::ofstream(dir_ / "data") << "a file where the data folder should be";
  const std::string device = StartSimulator({"--export", DataFile("mixed_job.mea"), "--delay", "1"});
  ASSERT_FALSE(device.empty());
  const RunResult run = Run({"receive", "--port", device, "job.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(WaitForSimulator(), 0);
  EXPECT_EQ(run.err, "quorvane-cli: warning: the capture " + (dir_ / "data/quorvane/transfers").string() +
                         " is incomplete (Not a directory)\nquorvane-cli: " + device + ": 16 lines received\n");
  EXPECT_EQ(Read("job.txt"), ReadBytes(DataFile("mixed_job.txt")));
}

// The instrument asked for every record and once more, then the adapter was pulled: the upload is
// complete, and sending again would put every record on the instrument twice.
TEST_F(TransferTest, AFinishedUploadStaysCompleteWhenThePortGoes) {
  std::ofstream(dir_ / "codes.cod") << "C1\r\nC2\r\n";
  auto pty = Instrument();
  const pid_t tool = Spawn({"send", "--port", pty.SlavePath(), "--capture", "up.raw", "codes.cod"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  for (const char* record : {"C1\r\n", "C2\r\n"}) {
    ASSERT_TRUE(pty.Write("OK\r"));
    EXPECT_EQ(ReadRecord(pty), record);
  }
  ASSERT_TRUE(pty.Write("OK\r"));
  // The last request is in the log once the tool has taken it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Read("up.raw") != "OK\rOK\rOK\r" && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pty.CloseMaster();
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": 2 of 2 records sent\n");
  const std::string log = Read("up.raw.log");
  EXPECT_NE(log.find(" complete\n"), std::string::npos) << log;
}

// The instrument stopped asking after the first of three records: the history does not call that
// complete.
TEST_F(TransferTest, AnUploadCutShortIsNotCalledComplete) {
  std::ofstream(dir_ / "codes.cod") << "C1\r\nC2\r\nC3\r\n";
  auto pty = Instrument();
  const pid_t tool = Spawn({"send", "--port", pty.SlavePath(), "codes.cod"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  ASSERT_TRUE(pty.Write("OK\r"));
  EXPECT_EQ(ReadRecord(pty), "C1\r\n");
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": the instrument stopped asking after 1 of 3 records\n");
  const RunResult history = Run({"transfers"});
  EXPECT_NE(history.out.find("\t1 of 3 records\tstopped after 1 of 3\t"), std::string::npos) << history.out;
}

// Another program with the port open would take bytes of the transfer unseen: it is named, and the
// tool goes on beside it only when told to; while the tool holds the port, nobody else may open it.
TEST_F(TransferTest, AnotherProgramOnThePortIsNamed) {
  auto pty = Instrument();
  const std::string device = pty.SlavePath();
  const pid_t holder = fork();
  if (holder == 0) {
    dup2(open(device.c_str(), O_RDWR | O_NOCTTY), 0);
    execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(WaitForOpen(holder, device));
  const std::string named = device + " is also open in: sleep (pid " + std::to_string(holder) + ")";

  const RunResult refused = Run({"receive", "--port", device, "job.txt"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "quorvane-cli: " + named +
                             "; a program reading it takes bytes of the transfer (use --shared-port to go on "
                             "anyway)\n");
  EXPECT_FALSE(fs::exists(dir_ / "data")) << "nothing started";

  const pid_t tool = Spawn({"receive", "--port", device, "--shared-port", "job.txt"});
  ASSERT_TRUE(WaitForStart(tool, device));
  // Root may still open it; the flag shows what everyone else meets.
  const int other = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  int exclusive = 0;
  if (other >= 0) {
    EXPECT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    close(other);
  }
  EXPECT_TRUE(other < 0 ? errno == EBUSY : exclusive == 1);
  EXPECT_TRUE(Export(pty, tool, "EST     P1,1.5,C\r\n"));
  const RunResult shared = Finish(tool);
  EXPECT_EQ(shared.status, 0);
  EXPECT_EQ(shared.err, "quorvane-cli: warning: " + named + "\nquorvane-cli: " + device + ": 1 lines received\n");
  EXPECT_EQ(Read("job.txt"), "STA     ,P1,1.5,C,\r\n");
  kill(holder, SIGTERM);
  waitpid(holder, nullptr, 0);
}

// What a reception lost is told at its end: overlong lines dropped, and bytes that never made a
// complete line (CR LF; here lines ending in CR only), which are not "nothing".
TEST_F(TransferTest, WhatAReceptionLostIsTold) {
  struct Case {
    std::string stream;
    int status;
    std::string err;  // @ stands for the device
  };
  const std::string noLine =
      " bytes arrived from the instrument, but no complete line (CR LF) among them; the capture cap.raw keeps them\n";
  const std::string dropped =
      "quorvane-cli: warning: @: 1 line longer than 4096 bytes was dropped\nquorvane-cli: @: 2 lines received\n";
  const Case cases[] = {
      {"EST     P1,1,C\r\n" + std::string(5000, 'x') + "\r\nDI      B,1,C\r\n", 0, dropped},
      // Without a line the 20 s start timeout ends it: one such case here, the others in the core's tests.
      {"EST     P1,1,C\rDI      B,1,C\r", 1, "quorvane-cli: @: 29" + noLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stream.substr(0, 20));
    auto pty = Instrument();
    fs::remove(dir_ / "cap.raw.log");
    const pid_t tool = Spawn({"receive", "--port", pty.SlavePath(), "--capture", "cap.raw", "--force", "job.txt"});
    ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
    EXPECT_TRUE(Export(pty, tool, c.stream));
    const RunResult run = Finish(tool);
    EXPECT_EQ(run.status, c.status);
    std::string expected = c.err;
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, pty.SlavePath());
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(Read("cap.raw"), c.stream);
    if (c.status == 0) {
      EXPECT_NE(Read("cap.raw.log").find("\ndropped 1\n"), std::string::npos);
      EXPECT_EQ(Read("job.txt"), "STA     ,P1,1,C,\r\nSD      ,B,1,C,\r\n");
    }
    fs::remove(dir_ / "job.txt");
  }
}

// A file in another instrument's format, played by the simulator as that instrument would send it,
// arrives byte for byte. The instrument pauses between the parts of its export for less than the
// silence that ends a download: nothing ends early. The capture is listed as a download and
// replays by its content to what --to measure wrote, which is what convert makes of the file.
TEST_F(TransferTest, DownloadFromTheSimulatorByteForByte) {
  const std::string job = DataFile("formats/station_gon.gsi");
  const std::string device =
      StartSimulator({"--play", job, "--baud", "115200", "--pause-every", "2", "--pause", "1200", "--delay", "1"});
  ASSERT_FALSE(device.empty());
  const RunResult run = Run({"download", "--port", device, "--baud", "115200", "--idle", "3", "job.gsi"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "quorvane-cli: " + device +
                         ": 765 bytes, 7 lines received; Leica GSI-8/GSI-16 (gsi): 7 of 7 lines are blocks of "
                         "16-character words\n");
  EXPECT_EQ(WaitForSimulator(), 0);
  EXPECT_EQ(Read("simulator.log"), "played 765 bytes (0 pauses for XOFF)\n");
  EXPECT_TRUE(Read("job.gsi") == ReadBytes(job)) << "the download differs from the file played";

  const auto captures = Captures();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_TRUE(ReadBytes(captures[0]) == ReadBytes(job));
  const RunResult history = Run({"transfers"});
  EXPECT_NE(history.out.find("\tdownload\t" + device + " 115200 8N1 none\t765\t7 lines\tcomplete\t"), std::string::npos)
      << history.out;

  ASSERT_EQ(Run({"convert", job, "expected.txt"}).status, 0);
  EXPECT_EQ(Run({"replay", captures[0], "replayed.txt"}).status, 0);
  EXPECT_EQ(Read("replayed.txt"), Read("expected.txt"));
}

// The other end sends XOFF in the middle of a record: the simulated instrument stops at once (within
// the piece it is writing) and goes on at XON; the download loses nothing and does not end in the
// pause. The test plays the computer's side of the flow control on a second handle of the port,
// which the simulator takes for the program: its delay covers the tool's start.
TEST_F(TransferTest, XoffMidRecordPausesTheSenderAndLosesNothing) {
  std::string job;
  for (int i = 0; i < 40; ++i) job += ReadBytes(DataFile("formats/station_gon.gsi"));
  std::ofstream(dir_ / "long.gsi", std::ios::binary) << job;
  const std::string device =
      StartSimulator({"--play", "long.gsi", "--baud", "38400", "--flow", "xonxoff", "--chunk", "16", "--delay", "3"});
  ASSERT_FALSE(device.empty());
  const int flow = open(device.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(flow, 0);
  const pid_t tool = Spawn({"download", "--port", device, "--baud", "38400", "--flow", "xonxoff", "--idle", "3",
                            "--shared-port", "long.out"});
  ASSERT_TRUE(WaitForStart(tool, device));
  const auto captureSize = [&]() -> std::uintmax_t {
    const auto captures = Captures();
    std::error_code ignored;
    return captures.empty() ? 0 : fs::file_size(captures[0], ignored);
  };
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (captureSize() < 2000 && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(write(flow, "\x13", 1), 1);
  // What was on its way before the XOFF still comes; then nothing does.
  auto pausedAt = captureSize();
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto now = captureSize();
    if (now == pausedAt) break;
    pausedAt = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(captureSize(), pausedAt) << "the sender went on after XOFF";
  EXPECT_LT(pausedAt, job.size());
  ASSERT_EQ(write(flow, "\x11", 1), 1);
  const RunResult run = Finish(tool);
  close(flow);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(WaitForSimulator(), 0);
  EXPECT_EQ(Read("simulator.log"), "played " + std::to_string(job.size()) + " bytes (1 pauses for XOFF)\n");
  EXPECT_TRUE(Read("long.out") == job) << "bytes were lost or changed";
}

// The adapter is pulled in the middle: what came is kept in OUTPUT and the capture, the tool says
// so and fails.
TEST_F(TransferTest, APortThatVanishesMidDownloadKeepsWhatArrived) {
  auto pty = Instrument();
  const pid_t tool = Spawn({"download", "--port", pty.SlavePath(), "--to", "measure", "part.txt"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  const std::string part = "*110001+00000000000000S1 84..10+0000000002000000 \r\n*110002+0000";
  ASSERT_TRUE(Export(pty, tool, part));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Captures().empty() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  while (ReadBytes(Captures().at(0)) != part && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  pty.CloseMaster();
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 1);
  const auto captures = Captures();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": the serial port is gone after " +
                         std::to_string(part.size()) + " bytes; they are kept in part.txt and in the capture " +
                         captures[0] + "\n");
  // The bytes as they came: a record cut off is no job to convert.
  EXPECT_EQ(Read("part.txt"), part);
  EXPECT_NE(ReadBytes(fs::path(captures[0]).replace_extension(".log")).find(" device-lost\n"), std::string::npos);
}

// With 7 data bits no byte above 127 can come; when some do, they are kept as they came and the
// framing is put in doubt. 0xFF passes the port's error marking as itself.
TEST_F(TransferTest, SevenBitFramingWithHighBytesKeepsThemAndWarns) {
  auto pty = Instrument();
  const pid_t tool = Spawn({"download", "--port", pty.SlavePath(), "--framing", "7E1", "--idle", "1", "raw.bin"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  ASSERT_TRUE(WaitForMarkedErrors(pty.SlavePath()));
  const std::string stream = "*110001+0000000000Caf\xE9 \r\n\xFF\xFF\x80 \r\n";
  ASSERT_TRUE(Export(pty, tool, stream));
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Read("raw.bin") == stream) << testing::PrintToString(Read("raw.bin"));
  const std::string port = pty.SlavePath();
  EXPECT_NE(run.err.find("quorvane-cli: warning: " + port +
                         ": 4 bytes above 127 arrived with 7 data bits: the framing may be wrong (they are kept as "
                         "received)\n"),
            std::string::npos)
      << run.err;
}

// Bytes in no format we read: kept whole in OUTPUT and the capture, and the message says where;
// only raw output was what was asked for.
TEST_F(TransferTest, ADownloadInNoFormatIsKeptWhole) {
  for (const std::string to : {"raw", "measure"}) {
    SCOPED_TRACE(to);
    auto pty = Instrument();
    const pid_t tool =
        Spawn({"download", "--port", pty.SlavePath(), "--idle", "1", "--to", to, "--force", "notes.txt"});
    ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
    const std::string stream = "hello instrument\r\nnothing to read here\r\n";
    ASSERT_TRUE(Export(pty, tool, stream));
    const RunResult run = Finish(tool);
    EXPECT_EQ(run.status, to == "raw" ? 0 : 1);
    EXPECT_EQ(Read("notes.txt"), stream);
    const auto captures = Captures();
    ASSERT_FALSE(captures.empty());
    std::string newest = *std::max_element(captures.begin(), captures.end());
    const std::string message = pty.SlavePath() + ": no format matched the " + std::to_string(stream.size()) +
                                " bytes received; they are kept as " + "received in notes.txt and in the capture " +
                                newest + "\n";
    EXPECT_EQ(run.err, "quorvane-cli: " + std::string(to == "raw" ? "warning: " : "") + message);
  }
}

// Ctrl-C ends the download as Stop does: what came is written, and the status says it was stopped.
TEST_F(TransferTest, InterruptEndsTheDownloadAndKeepsWhatCame) {
  auto pty = Instrument();
  const pid_t tool = Spawn({"download", "--port", pty.SlavePath(), "--idle", "60", "part.gsi"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  const std::string job = ReadBytes(DataFile("formats/station_gon.gsi"));
  ASSERT_TRUE(Export(pty, tool, job));
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((Captures().empty() || ReadBytes(Captures()[0]) != job) && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  kill(tool, SIGINT);
  const RunResult run = Finish(tool);
  // The shell's status for a command Ctrl-C ended; the job is read and written all the same.
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_TRUE(run.err.ends_with("quorvane-cli: " + pty.SlavePath() + ": stopped by Ctrl-C\n")) << run.err;
  EXPECT_TRUE(Read("part.gsi") == job);
  EXPECT_NE(ReadBytes(fs::path(Captures().at(0)).replace_extension(".log")).find(" stopped\n"), std::string::npos);
}

TEST_F(TransferTest, DownloadFailuresBeforeAndWithoutData) {
  std::ofstream(dir_ / "exists.gsi") << "keep";
  const std::string noPort = "/dev/quorvane-no-such-port";
  const FailureCase cases[] = {
      {{"download", "--port", noPort, "out.gsi"}, 1, "quorvane-cli: " + noPort + ": no such serial port\n"},
      {{"download", "--port", noPort}, 2, "quorvane-cli: download: expected OUTPUT\n"},
      {{"download", "--port", noPort, "--framing", "9N1", "out.gsi"},
       2,
       "quorvane-cli: --framing: invalid value '9N1'\n"},
      {{"download", "--port", noPort, "--flow", "dtrdsr", "out.gsi"},
       2,
       "quorvane-cli: --flow: invalid value 'dtrdsr'\n"},
      {{"download", "--port", noPort, "--baud", "300", "out.gsi"}, 2, "quorvane-cli: --baud: invalid value '300'\n"},
      {{"download", "--port", noPort, "--idle", "0", "out.gsi"}, 2, "quorvane-cli: --idle: invalid value '0'\n"},
      {{"download", "--port", noPort, "--wait", "5,5", "out.gsi"}, 2, "quorvane-cli: --wait: invalid value '5,5'\n"},
      {{"download", "--port", noPort, "--from", "dxf", "out.gsi"}, 2, "quorvane-cli: --from: invalid value 'dxf'\n"},
      {{"download", "--port", noPort, "--to", "gts7", "out.gsi"}, 2, "quorvane-cli: --to: invalid value 'gts7'\n"},
      {{"download", "--port", noPort, "--preset", "wild", "out.gsi"},
       2,
       "quorvane-cli: --preset: invalid value 'wild'\n"},
      {{"download", "--port", noPort, "--keep", "angle", "out.gsi"},
       2,
       "quorvane-cli: unknown option '--keep' (see --help)\n"},
      {{"download", "--port", noPort, "exists.gsi"}, 1, "quorvane-cli: exists.gsi exists; use --force to replace it\n"},
      {{"download", "--port", noPort, "missing/out.gsi"}, 1, "quorvane-cli: Cannot create file missing/out.gsi\n"},
      {{"simulate", "--play", "a.gsi", "--export", "b.mea"},
       2,
       "quorvane-cli: simulate: expected --export FILE | --import OUTPUT | --play FILE\n"},
      {{"simulate", "--play", "a.gsi", "--chunk", "0"}, 2, "quorvane-cli: --chunk: invalid value '0'\n"},
      {{"simulate", "--export", "a.mea", "--chunk", "8"}, 2, "quorvane-cli: unknown option '--chunk' (see --help)\n"},
      {{"simulate", "--play", "missing.gsi", "--delay", "0"}, 1, "quorvane-cli: Cannot open file missing.gsi\n"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(fs::exists(dir_ / "out.gsi"));
  }
  EXPECT_EQ(Read("exists.gsi"), "keep");

  // Nothing within --wait: no OUTPUT, and the capture of the wait is kept all the same.
  auto pty = Instrument();
  const RunResult run = Run({"download", "--port", pty.SlavePath(), "--wait", "0.5", "out.gsi"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": nothing arrived from the instrument within 0.5 seconds\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.gsi"));
}

// A GSI-16 job after Leica's GSI description (words of an index and 16 characters); the station
// and the shot are made up for these tests.
const std::string kGsiJob =
    "*110001+00000000000000S1 84..10+0000000002000000 85..10+0000000001000000 86..10+0000000000100000 "
    "88..10+0000000000001500 \r\n"
    "*110002+00000000000000P1 21.022+0000000010000000 22.022+0000000010000000 31..00+0000000000050000 "
    "87..10+0000000000001500 \r\n";

// 7-bit characters as an instrument set to 7E1 or 7O1 sends them, read at 8N1: the parity bit
// arrives as the eighth data bit.
std::string WithParityBit(std::string_view text, bool even) {
  std::string bytes(text);
  for (char& c : bytes) {
    const auto low = static_cast<unsigned char>(c);
    if ((__builtin_popcount(low) % 2 == 1) == even) c = static_cast<char>(low | 0x80);
  }
  return bytes;
}

// The newest capture in the user's transfers folder (names sort by their start).
std::string NewestOf(const std::vector<std::string>& captures) {
  return captures.empty() ? std::string() : *std::max_element(captures.begin(), captures.end());
}

// A 0xFF from the instrument comes doubled from a port that marks line errors (so that a real 0xFF
// is told from a mark): the download, its capture, the history's count and the replay hold it once.
// The point name carries the bytes.
TEST_F(TransferTest, AByteFFIsKeptOnceInTheCaptureTheHistoryAndTheReplay) {
  std::string stream = kGsiJob;
  stream.replace(stream.find("00S1 "), 4,
                 "S\xFF\xFF"
                 "1");
  auto pty = Instrument();
  const pid_t tool = Spawn({"download", "--port", pty.SlavePath(), "--idle", "1", "--to", "measure", "job.txt"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  ASSERT_TRUE(WaitForMarkedErrors(pty.SlavePath()));
  ASSERT_TRUE(Export(pty, tool, stream));
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 0) << run.err;
  const auto captures = Captures();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_TRUE(ReadBytes(captures[0]) == stream) << testing::PrintToString(ReadBytes(captures[0]));
  const std::string log = ReadBytes(fs::path(captures[0]).replace_extension(".log"));
  EXPECT_EQ(log.find("mark "), std::string::npos) << "a doubled 0xFF is no line error";
  const RunResult history = Run({"transfers"});
  EXPECT_NE(history.out.find("\t" + std::to_string(stream.size()) + "\t2 lines\tcomplete\t"), std::string::npos)
      << history.out;
  EXPECT_EQ(Run({"replay", captures[0], "replayed.txt"}).status, 0);
  EXPECT_EQ(Read("replayed.txt"), Read("job.txt"));
  EXPECT_NE(Read("job.txt").find("S\xFF\xFF"
                                 "1"),
            std::string::npos);
}

// An adapter keeps what came while the port was closed: the tail of an earlier export waits there
// when the next transfer opens the port. It is set aside, said and kept apart in the capture's log,
// never taken for the start of this transfer.
TEST_F(TransferTest, BytesWaitingInThePortAreSetAside) {
  const std::string tail = "+0000000000001500 \r\nEST     OLD,1,C\r\n";
  const std::string setAside = ": " + std::to_string(tail.size()) +
                               " bytes were waiting in the port before the transfer began: they are not part of it "
                               "(the capture keeps them apart)\n";
  struct Case {
    std::vector<std::string> args;
    std::string stream;
    std::string saved;
  };
  const Case cases[] = {
      {{"download", "--idle", "1"}, kGsiJob, kGsiJob},
      {{"receive"}, "EST     P1,1.5,C\r\n", "STA     ,P1,1.5,C,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto pty = Instrument();
    ASSERT_TRUE(pty.HoldSlave());
    ASSERT_TRUE(pty.Write(tail));
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 1, {"--port", pty.SlavePath()});
    args.insert(args.end(), {"--force", "out.txt"});
    const pid_t tool = Spawn(args);
    ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
    EXPECT_TRUE(Export(pty, tool, c.stream));
    const RunResult run = Finish(tool);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.starts_with("quorvane-cli: warning: " + pty.SlavePath() + setAside)) << run.err;
    EXPECT_EQ(Read("out.txt"), c.saved);
    const std::string capture = NewestOf(Captures());
    EXPECT_EQ(ReadBytes(capture), c.stream);
    EXPECT_NE(
        ReadBytes(fs::path(capture).replace_extension(".log"))
            .find("\nwaiting " + std::to_string(tail.size()) + " +0000000000001500 \\r\\nEST     OLD,1,C\\r\\n\n"),
        std::string::npos);
  }

  // A request left from before would fetch the first record unasked.
  std::ofstream(dir_ / "codes.cod") << "C1\r\nC2\r\n";
  auto pty = Instrument();
  ASSERT_TRUE(pty.HoldSlave());
  ASSERT_TRUE(pty.Write("OK\r"));
  const pid_t tool = Spawn({"send", "--port", pty.SlavePath(), "codes.cod"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  for (const char* record : {"C1\r\n", "C2\r\n"}) {
    ASSERT_TRUE(pty.Write("OK\r"));
    EXPECT_EQ(ReadRecord(pty), record);
  }
  ASSERT_TRUE(pty.Write("OK\r"));
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quorvane-cli: warning: " + pty.SlavePath() +
                         ": 3 bytes were waiting in the port before the transfer began: they are not part of it (the "
                         "capture keeps them apart)\nquorvane-cli: " +
                         pty.SlavePath() + ": 2 of 2 records sent\n");
}

// The instrument paused for longer than --idle in the middle of a line: that is no success. The
// bytes are kept as they came; no job is read from a record cut off.
TEST_F(TransferTest, ASilenceInTheMiddleOfALineIsNoSuccess) {
  auto pty = Instrument();
  const pid_t tool = Spawn({"download", "--port", pty.SlavePath(), "--idle", "0.5", "--to", "measure", "part.txt"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  const std::string part = kGsiJob.substr(0, kGsiJob.find('\n') + 10);
  ASSERT_TRUE(Export(pty, tool, part));
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 1);
  const std::string capture = NewestOf(Captures());
  EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": the download ended in the middle of a line after " +
                         std::to_string(part.size()) +
                         " bytes: the instrument may have paused for longer than --idle 0.5; the bytes are kept as "
                         "received in part.txt and in the capture " +
                         capture + "; allow longer pauses with a larger --idle\n");
  EXPECT_EQ(Read("part.txt"), part);
  EXPECT_EQ(ReadBytes(capture), part);
}

// Ctrl-C is the Stop button: what arrived is written, the history says "stopped", the status is 130.
TEST_F(TransferTest, CtrlCEndsAReceptionOrAnUploadAsStopDoes) {
  {
    auto pty = Instrument();
    const pid_t tool = Spawn({"receive", "--port", pty.SlavePath(), "job.txt"});
    ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
    const std::string stream = "EST     P1,1.5,C\r\nDI      B,1";
    ASSERT_TRUE(Export(pty, tool, stream));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadBytes(NewestOf(Captures())) != stream && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(tool, SIGINT);
    const RunResult run = Finish(tool);
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() +
                           ": 1 lines received (the last line (11 bytes without CR LF) was dropped)\nquorvane-cli: " +
                           pty.SlavePath() + ": stopped by Ctrl-C\n");
    EXPECT_EQ(Read("job.txt"), "STA     ,P1,1.5,C,\r\n");
  }
  {
    std::ofstream(dir_ / "codes.cod") << "C1\r\nC2\r\nC3\r\n";
    auto pty = Instrument();
    const pid_t tool = Spawn({"send", "--port", pty.SlavePath(), "codes.cod"});
    ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
    ASSERT_TRUE(pty.Write("OK\r"));
    EXPECT_EQ(ReadRecord(pty), "C1\r\n");
    kill(tool, SIGINT);
    const RunResult run = Finish(tool);
    EXPECT_EQ(run.status, 130);
    EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": 1 of 3 records sent\nquorvane-cli: " + pty.SlavePath() +
                           ": stopped by Ctrl-C\n");
  }
  const RunResult history = Run({"transfers"});
  EXPECT_NE(history.out.find("\treceive\t"), std::string::npos);
  EXPECT_NE(history.out.find("\t1 lines\tstopped\t"), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("\t1 of 3 records\tstopped\t"), std::string::npos) << history.out;
}

// The disk refuses the job file (a file size limit here, as a full disk would): the file, the
// system's words and the capture, which holds every byte, are named. Angle lines grow on their way
// into the table (seconds become D.MMSS), so the job outgrows a limit the capture stays within.
TEST_F(TransferTest, AJobFileTheDiskRefusesNamesTheCapture) {
  auto pty = Instrument();
  const pid_t tool = Spawn({"receive", "--port", pty.SlavePath(), "job.txt"}, 4096);
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  std::string job;
  for (int i = 0; i < 200; ++i) job += "HV      0,0,0\r\n";
  ASSERT_TRUE(Export(pty, tool, job));
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 1);
  const auto captures = Captures();
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(ReadBytes(captures[0]), job);
  EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": 200 lines received\nquorvane-cli: " + pty.SlavePath() +
                         ": cannot write job.txt (File too large); every byte received is kept in the capture " +
                         captures[0] + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "job.txt"));
}

// An instrument set to 7E1 or 7O1, read at 8N1: the bytes are read with the parity bit stripped and
// the framing is named; bytes in no format still name it.
TEST_F(TransferTest, ParityBitsReadAsDataNameTheFraming) {
  // Seven bits carry ASCII only: the job of these tests, not a file with a byte above 127.
  const std::string& job = kGsiJob;
  const std::string notes = "hello instrument\r\nnothing to read here\r\n";
  struct Case {
    std::string stream;
    std::string saved;
    std::string note;
  };
  const Case cases[] = {
      {WithParityBit(job, true), job,
       "the bytes are 7-bit characters with a parity bit, as an instrument set to 7E1 sends them; they were read "
       "with the parity bit stripped (set the framing to 7E1)"},
      {WithParityBit(job, false), job,
       "the bytes are 7-bit characters with a parity bit, as an instrument set to 7O1 sends them; they were read "
       "with the parity bit stripped (set the framing to 7O1)"},
      {WithParityBit(notes, true), WithParityBit(notes, true),
       "the bytes look like 7-bit characters with a parity bit, as an instrument set to 7E1 sends them: set the "
       "framing to 7E1 and download again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    auto pty = Instrument();
    const pid_t tool = Spawn({"download", "--port", pty.SlavePath(), "--idle", "1", "--force", "out.gsi"});
    ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
    ASSERT_TRUE(WaitForMarkedErrors(pty.SlavePath()));
    ASSERT_TRUE(Export(pty, tool, c.stream));
    const RunResult run = Finish(tool);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.starts_with("quorvane-cli: warning: " + pty.SlavePath() + ": " + c.note + "\n")) << run.err;
    EXPECT_TRUE(Read("out.gsi") == c.saved);
    EXPECT_TRUE(ReadBytes(NewestOf(Captures())) == c.stream) << "the capture keeps what the port gave";
  }
}

// The document's ends hold, and are said: a last line without CR LF is dropped, and an upload the
// instrument never closed with a request is no success.
TEST_F(TransferTest, SilentEndsAreSaid) {
  {
    auto pty = Instrument();
    const pid_t tool = Spawn({"receive", "--port", pty.SlavePath(), "job.txt"});
    ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
    ASSERT_TRUE(Export(pty, tool, "EST     P1,1.5,C\r\nDI      B,1"));
    const RunResult run = Finish(tool);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() +
                           ": 1 lines received (the last line (11 bytes without CR LF) was dropped)\n");
    EXPECT_EQ(Read("job.txt"), "STA     ,P1,1.5,C,\r\n");
  }
  std::ofstream(dir_ / "codes.cod") << "C1\r\nC2\r\n";
  auto pty = Instrument();
  const pid_t tool = Spawn({"send", "--port", pty.SlavePath(), "codes.cod"});
  ASSERT_TRUE(WaitForStart(tool, pty.SlavePath()));
  for (const char* record : {"C1\r\n", "C2\r\n"}) {
    ASSERT_TRUE(pty.Write("OK\r"));
    EXPECT_EQ(ReadRecord(pty), record);
  }
  const RunResult run = Finish(tool);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quorvane-cli: " + pty.SlavePath() + ": 2 of 2 records sent\nquorvane-cli: " + pty.SlavePath() +
                         ": the instrument never asked again after the last record, so it may not have taken it\n");
}

}  // namespace
