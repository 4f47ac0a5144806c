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

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string DataFile(const std::string& name) { return std::string(QUORVANE_TEST_DATA) + "/" + name; }

std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string CommandLine(const fs::path& dir, const std::vector<std::string>& args) {
  std::string command = "cd " + Quoted(dir.string()) + " && " + Quoted(QUORVANE_CLI);
  for (const auto& arg : args) command += " " + Quoted(arg);
  return command;
}

struct RunResult {
  int status = -1;
  std::string err;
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
    const int raw = std::system((CommandLine(dir_, args) + " 2>stderr.log </dev/null >/dev/null").c_str());
    RunResult result{ExitStatus(raw), ReadBytes(dir_ / "stderr.log")};
    fs::remove(dir_ / "stderr.log");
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
  const RunResult run = Run({"send", "--port", device, "--in-layout", "1", DataFile("upload_points.txt")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(WaitForSimulator(), 0);
  EXPECT_EQ(Read("simulator.log"), "received 5 records\n");
  EXPECT_EQ(Read("records.txt"), ReadBytes(DataFile("upload_points.records")));
}

struct FailureCase {
  std::vector<std::string> args;
  int status;
  std::string err;
};

TEST_F(TransferTest, FailuresBeforeAnyTransfer) {
  std::ofstream(dir_ / "empty.txt") << ",1,2,3,C\r\nP2,1,2,3,C\r\n";
  std::ofstream(dir_ / "exists.txt") << "keep";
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
}

}  // namespace
