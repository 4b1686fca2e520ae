#pragma once
// Network messages: the calls of the workstation's network shell, the login name for the
// INI unit, and the idle poll that shows incoming broadcast messages in a box and lets the
// user answer them. Without a shell every call answers "no network" and nothing is shown.
#include <cstdint>
#include <string_view>

#include "services/shortstr.h"
#include "services/toolkittexts.h"

// The texts of the answer flow, CP866.
inline constexpr std::string_view kNetHoldMark = ".36!";
inline constexpr std::string_view kNetReleaseMark = ".37!";
inline constexpr std::size_t kNetAskMax = 60;     // typed answer and window texts
inline constexpr std::size_t kNetSendMax = 80;    // answer with its "[n]" prefix
inline constexpr std::size_t kNetUserNameMax = 49;
// Message boxes the poll may have open at once: a box waits for its key through the idle
// procedures, which run the poll again; deeper messages wait in the mailbox.
inline constexpr int kNetMaxOpenBoxes = 3;
// How long the held program waits between two looks into the mailbox.
inline constexpr int kNetHoldWaitMs = 100;
// A hold that no release ends is over after this long, and the status line says so.
inline constexpr int64_t kNetHoldTimeoutMs = 10 * 60 * 1000;
inline constexpr KitText kNetHoldTimeoutText = KitText::NetHoldTimeout;
// An answer may not hold the codes: older programs obey them anywhere in a message.
inline constexpr KitText kNetCodeInAnswerText = KitText::NetCodeInAnswer;

// The box and input calls the poll makes; tests replace them.
using NetChoiceFunc = uint8_t (*)(std::string_view title, std::string_view text,
                                  uint8_t defaultButton);
using NetMessageFunc = void (*)(std::string_view title, std::string_view text);
using NetAskTextFunc = ShortString (*)(std::string_view title, std::string_view prompt,
                                       std::string_view status, bool& escaped);
// The wait of the held program between two empty looks into the mailbox.
using NetHoldWaitFunc = void (*)();
using NetStatusFunc = void (*)(std::string_view text);

struct NetMsgState {
  uint16_t version = 0;   // major * 100 + minor of the shell; 0 = no network
  bool hold = false;      // set by ".36!", cleared by ".37!"
  int64_t holdSinceMs = 0;  // monotonic time of the last ".36!"
  int openBoxes = 0;      // polls running now, each with at most one message box
  NetChoiceFunc choiceBox = nullptr;      // nullptr: the dialogs' ChoiceBox
  NetMessageFunc messageBox = nullptr;    // nullptr: the dialogs' MessageBox
  NetAskTextFunc askText = nullptr;       // nullptr: AskText
  NetHoldWaitFunc holdWait = nullptr;     // nullptr: the machine's Delay
  NetStatusFunc statusLine = nullptr;     // nullptr: the status bar
  // The teacher's login (CP866): hold and release codes are obeyed only from the connection
  // registered under it, and from none while it is empty.
  ShortString teacherLogin;
};

NetMsgState& NetMsg();
// Unit start: finds the shell, gives the INI unit the login name, tells the settings
// whether a shell was found and plugs the broadcast mode and the poll into the shell
// (ComFace), which runs the poll among the idle procedures.
void NetMsgStart();
// Takes the login name, the settings' question and the poll out again.
void NetMsgStop();
// Whether the start found the network shell.
bool NetworkFound();

// Shell calls.
uint16_t NetShellVersion();
int16_t GetBroadcastMode();               // -1 without network
void SetBroadcastMode(int16_t mode);      // ignored outside 0..3
int16_t GetConnectionNumber();            // 0 without network
// Completion code (0 = a message or none); the message, empty on failure; -1 without network.
int16_t GetBroadcastMessage(ShortString& message);
// Completion code; -1 without network. A connection outside 1..255 is refused.
int16_t SendBroadcastMessage(int conn, std::string_view text);
// Completion code, the object name (up to 48 characters) and type; empty and 0 on failure.
int16_t GetConnectionInfo(int conn, ShortString& name, uint16_t& objectType);

// Derived operations.
ShortString UserNameOf(int conn);
ShortString LoginName();
// The first connection 1..255 whose user name, trimmed and upper-cased, is the name
// (cut to 49, trimmed, upper-cased); 0 when none; -1 without network.
int FindConnection(std::string_view name);

// The input window of an answer: at most 60 characters, asked again while empty or "0".
ShortString AskText(std::string_view title, std::string_view prompt, std::string_view status,
                    bool& escaped);
// Fetches a message and shows it; stays while the program is held. The shell runs it
// among the idle procedures while a key is awaited. Only a message that is exactly ".36!"
// holds the program (blanks around it aside), only one that is exactly ".37!" releases it,
// so that no text a classmate types can freeze a program; and only from the teacher
// (teacherLogin): a code from anyone else is dropped unseen.
void PollNetworkMessages();
// The message is the code and nothing else.
bool IsNetCode(std::string_view message, std::string_view code);

// Who the poll shows as the sender of a message and where an answer goes.
struct NetSender {
  int conn = -1;          // > 0 a connection, 0 named but not found, -1 none
  ShortString name;
  ShortString text;       // the message without its "[n]" prefix
  bool corrected = false; // the claimed sender was not the station that sent it
};
// realSender: the connection the shell says sent it, 0 when unknown.
NetSender ParseNetSender(std::string_view message, int realSender);
// The text of the message box.
ShortString NetMessageBoxText(const NetSender& s);
