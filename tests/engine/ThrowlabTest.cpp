// The throw lab answers each JSON line with one JSON line, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the built throwlab once with all lines as its standard input and returns each output line
// without its newline; when the tool is not built it records a failure and returns an empty list.
std::vector<std::string> RunThrowlab(const std::vector<std::string>& lines) {
  std::string tool = std::string(TARVELO_TOOLS_DIR) + "/throwlab";
  if (!std::filesystem::exists(tool)) {
    ADD_FAILURE() << "build the throwlab target first: " << tool;
    return {};
  }
  // popen opens one direction only, so the input goes into a temporary file that the shell
  // redirects into the tool.
  std::filesystem::path input = std::filesystem::temp_directory_path() / "throwlab-test-input.jsonl";
  {
    // The inner scope closes the stream, flushing the file before the tool reads it.
    std::ofstream out(input);
    for (const std::string& l : lines) out << l << '\n';
  }
  std::vector<std::string> answers;
  std::string command = "'" + tool + "' < '" + input.string() + "'";
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::string line;
    // fgets returns a line longer than 4095 bytes in pieces, so pieces accumulate until one ends
    // in a newline; a last piece without one is not added.
    while (std::fgets(buf, sizeof buf, p)) {
      line += buf;
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        answers.push_back(line);
        line.clear();
      }
    }
    // pclose gives the tool's exit status, so a nonzero exit fails the test even when every answer
    // matched.
    EXPECT_EQ(pclose(p), 0);
  }
  std::filesystem::remove(input);
  return answers;
}

TEST(ThrowlabTest, AnswersEveryLineInOrder) {
  std::vector<std::string> answers = RunThrowlab({
      R"({"op":"throw","ball_x":430,"ball_y":400,"aim_x":430,"aim_y":300,"hook":0,"standing":[1,2,3,4,5,6,7,8,9,10],"ball":0})",
      R"({"op":"throw","ball_x":430,"aim_x":406,"standing":[7,10],"ball":1})",
      R"({"op":"score","rolls":[10,10,10,10,10,10,10,10,10,10,10,10],"challenge":false})",
      R"({"op":"score","rolls":[1,3,4,4,2,3,3,4,2,7],"challenge":true})",
      R"({"op":"com","ball_x":441,"ball":0,"roster":12,"frame":1,"standing":[1,2,3,4,5,6,7,8,9,10],"habits":false})",
      "not json",
      R"({"op":"score","rolls":[3,8]})",
      R"({"op":"throw","aim_x":1})",
      R"({"op":"com","ball_x":430,"roster":0,"frame":3,"habits":false})",
  });
  const std::vector<std::string> expected = {
      R"({"end_x":132,"end_y":60,"hook_step":0.0,"gutter":0,"contact":1,"column":142,"pins_down":8,"sliding_pin":0,"standing":[6,10],"late_case":-1,"late_pins_down":8,"late_standing":[6,10]})",
      R"({"end_x":90,"end_y":53,"hook_step":0.0,"gutter":0,"contact":1,"column":100,"pins_down":1,"sliding_pin":7,"standing":[10],"late_case":0,"late_pins_down":2,"late_standing":[]})",
      R"({"totals":[30,60,90,120,150,180,210,240,270,280],"total":300,"marks":[2,2,2,2,2,2,2,2,3,2,0],"words":[[12],[13],[14],[15],[2],[3],[5],[23],[4],[0],[16],[9]]})",
      R"({"totals":[17,33,49,67,84,101,117,135,145,152],"total":152,"marks":[1,1,1,1,1,1,1,1,1,0,0],"words":[[19],[19],[19],[19],[19],[19],[19],[19],[19],[18]]})",
      R"({"aim_x":361,"hook":50})",
  };
  // ASSERT stops here on a wrong count, which keeps the indexing below in range.
  ASSERT_EQ(answers.size(), 9u);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(answers[i], expected[i]) << "line " << i + 1;
  // rfind with position 0 tests only the prefix; the error text itself is not compared.
  for (size_t i = 5; i < 8; ++i) EXPECT_EQ(answers[i].rfind(R"({"error":")", 0), 0u) << answers[i];
  EXPECT_EQ(answers[8], R"({"aim_x":430,"hook":0})");  // the lab's state does not leak from line to line
}

}  // namespace
