#pragma once
// Values that the client and our own peers (game server, ping service, web host) must agree on.
// They live here and nowhere else, so both sides always use the same numbers.
#include <cstddef>
#include <cstdint>

namespace proto {

// Challenge answer: D[i] = C[i + 1] + i * kChallengeAddend; letters start kChallengeStart places
// into the alphabet and move on by kChallengeStep after each one.
inline constexpr int kChallengeAddend = 29;
inline constexpr int kChallengeStart = 11;
inline constexpr int kChallengeStep = 7;
inline constexpr size_t kChallengeAnswerLength = 8;

// Server lists: the letter shift grows by this much after every character.
inline constexpr int kServerListShiftStep = 7;

// Item list: the shift of the last character, and its growth towards the front.
inline constexpr int kItemListShiftStart = 13;
inline constexpr int kItemListShiftStep = 5;

// The ping service listens on this port of every game server host (a client setting).
inline constexpr int kPingPort = 81;

// Frames: a payload of kMaxSendPayload bytes or more is never sent; an announced frame longer than
// kMaxFrameLength is refused by the receiver (nothing the game sends comes near it).
inline constexpr size_t kMaxSendPayload = 0xFFFFFF;
inline constexpr size_t kMaxFrameLength = size_t(1) << 20;
inline constexpr int kDefaultHeaderBytes = 4;

// Game servers announce this protocol version unless told otherwise; from 7 on, frames after the
// setup message carry 2-byte headers.
inline constexpr int kDefaultProtocolVersion = 11;
inline constexpr int kShortHeaderFromVersion = 7;

// Web host paths.
inline constexpr const char* kServerListPath = "/i33628.txt";
inline constexpr const char* kInitialDataPath = "/i229668116.txt";
inline constexpr const char* kFiltersPath = "/filters.txt";
inline constexpr const char* kButtonsPath = "/getbuttons.php?v=2";

}  // namespace proto
