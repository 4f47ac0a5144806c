#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cli_files.h"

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

  fs::path dir_;
  FILE* simulator_ = nullptr;
};

// The binary job goes out as the instrument's lines (angles in seconds, E before N) and comes back
// as the same rows: the file equals what convert writes from the job itself.
TEST_F(TransferTest, ReceiveFromTheSimulatedInstrument) {
  const std::string device = StartSimulator({"--export", DataFile("mixed_job.mea"), "--delay", "1"});
  ASSERT_FALSE(device.empty());
  const RunResult run = Run({"receive", "--port", device, "job.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");  // not a terminal: no running count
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
  EXPECT_EQ(run.err, "");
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
  EXPECT_EQ(run.err, "");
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
  EXPECT_EQ(run.err, "");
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

}  // namespace
