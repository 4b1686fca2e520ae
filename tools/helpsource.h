#pragma once
// The help source: plain UTF-8 text a teacher edits, compiled into the help image the help
// window reads. The markup is described at the top of docs/help/oporplan.txt:
//   # ...            a comment line, not shown
//   @ NUMBER NAME    starts a topic; the lines up to the next one are its text
//   {shown:name}     a link line (the whole line), {name} when the shown text is the name
//   `a/b/c/d`        an ending by the student's gender
// Everything is checked before anything is written: every link reaches a topic, no two
// topics share a number or a name, every character has a CP866 form.
#include <cstdint>
#include <string>
#include <vector>

struct HelpSourceFile {
  std::string name;  // as the messages give it
  std::string text;  // UTF-8
};

struct HelpSourceError {
  std::string file;
  int line = 0;
  std::string message;  // UTF-8
};

struct HelpSourceTopic {
  int32_t number = 0;
  std::string name;  // CP866
  std::string file;
  int line = 0;      // of its heading
  std::vector<std::string> lines;  // CP866, as they go into the image
};

struct HelpCompiled {
  std::vector<HelpSourceTopic> topics;
  std::vector<HelpSourceError> errors;
  std::vector<uint8_t> image;  // empty when there are errors
};

HelpCompiled CompileHelpSources(const std::vector<HelpSourceFile>& files);
// "FILE:LINE: message"
std::string FormatHelpError(const HelpSourceError& e);
