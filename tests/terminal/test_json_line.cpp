// The last-line check of a structured record file: one well-formed JSON object whose
// resourceType is QuestionnaireResponse, and nothing else.
#include <gtest/gtest.h>

#include <string>

#include "terminal/json_line.h"

namespace glx {
namespace {

TEST(JsonLine, OnlyAQuestionnaireResponseObject) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  struct Case {
    std::string line;
    bool is;
  } cases[] = {
      {R"({"resourceType":"QuestionnaireResponse"})", true},
      {R"( { "id" : "x-1", "resourceType" : "QuestionnaireResponse", "n": -1.5e+3, "b": [true, false, null, {}] } )", true},
      {R"({"resourceType":"QuestionnaireResponse","text":{"div":"<pre>\u0410\n\"q\"</pre>"}})", true},
      {R"({"resourceType":"Questionnaire"})", false},
      {R"({"resourceType":"QuestionnaireResponse"} {})", false},  // two values
      {R"({"resourceType":"QuestionnaireResponse",})", false},     // a trailing comma
      {R"({"resourceType":"QuestionnaireResponse","n":01})", false},
      {R"({"resourceType":"QuestionnaireResponse","s":"a)" "\t" R"("})", false},  // a raw tab
      {R"({"resourceType":"QuestionnaireResponse","s":"\x"})", false},
      {R"({"resourceType":"QuestionnaireResponse")", false},
      {R"(["resourceType","QuestionnaireResponse"])", false},
      {R"({"item":{"resourceType":"QuestionnaireResponse"}})", false},  // not at the top
      {R"({"resourceType":"QuestionnaireResponse","deep":)" + deep + "}", false},
      {"root:x:0:0:root:/root:/bin/bash", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_questionnaire_response_line(c.line), c.is) << c.line;
}

}  // namespace
}  // namespace glx
