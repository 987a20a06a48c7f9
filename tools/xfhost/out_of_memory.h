#pragma once

#include <new>
#include <string>

// Sets memory aside for the clean-up after memory first runs out (the JSON library, among
// others, allocates as it frees); should even that run out, the command reports and exits at
// once. Called once, before the command runs.
void PrepareForMemoryExhaustion();

// What the command is doing now, for the message should memory run out: "loading", and the
// path it loads. `subject` must outlive the command (the commands' options do). Allocates
// nothing, so that it can be said at any point.
void NowDoing(const char* what, const std::string* subject = nullptr);

// Names the command for the message (RunCommand does).
void NowRunning(const char* command);

// Prints "xfhost COMMAND: out of memory while WHAT SUBJECT" from the last NowDoing.
void ReportOutOfMemory();

// Runs a command's work; memory running out anywhere in it is bad input too (a scene or a
// request too large for this machine): status 2 with what it was doing. The output files are
// put in place whole or not at all, so the old ones stay.
template <class Work>
int RunCommand(const char* command, const Work& work) {
  NowRunning(command);
  try {
    return work();
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return 2;
  }
}
