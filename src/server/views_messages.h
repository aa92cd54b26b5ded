#pragma once
// The game server's outbound messages, each as its type letter and payload (the session puts the
// 2-byte interval in front). Where protocol versions differ, the version decides the layout.
#include <cstdint>
#include <string>
#include <vector>

#include "server/arena.h"

namespace server::msg {

using Bytes = std::vector<uint8_t>;

// "a": the arena the client plays in.
Bytes setup(const ArenaParams& p, int protocol);
// "s": a snake with its whole body (tail first), or its removal (died: 1, else left the view).
Bytes snakeAdd(const ArenaSnake& s);
Bytes snakeRemove(int id, bool died);
// "e" family: heading, wanted heading, turn direction and speed.
Bytes heading(const ArenaSnake& s, int protocol);
// "g"/"n"/"G"/"N": the head laid the point (x, y); (px, py) is the point before it.
Bytes move(int id, double x, double y, double px, double py, bool grew, double fam, int protocol);
// "r": the tail lost a point; "h": new fullness.
Bytes tail(int id, double fam);
Bytes fullness(int id, double fam);
// "F": pellets of one sector; "b"/"f": one pellet; "c": a pellet eaten (eater < 0: just gone);
// "w": every pellet of a sector dropped.
Bytes foodBatch(const std::vector<ArenaFood>& foods, size_t from, size_t count);
Bytes foodAdd(const ArenaFood& f);
Bytes foodEaten(int x, int y, int eater);
Bytes sectorDrop(int sx, int sy, int protocol);

// "y": a prey comes into view, leaves it (eater < 0) or is eaten; "j": where it swims.
Bytes preyAdd(const ArenaPrey& p);
Bytes preyRemove(int id, int eater);
Bytes preyMove(const ArenaPrey& p);

struct LeaderRow {
  int sct = 0;
  double fam = 0;
  int colour = 0;
  std::string name;
};
// "l": the top rows, the own row number (0: not listed), the own rank and the player count.
Bytes leaderboard(int ownRow, int rank, int count, const std::vector<LeaderRow>& rows);
// "m": today's longest snake and its owner's message.
Bytes todaysLongest(int sct, double fam, const std::string& name, const std::string& message);
// "v": 0 death, 1 death of today's longest (a message may follow), 2 message stored.
Bytes death(int value);
// "p": pong.
Bytes pong();

// The palette colour a skin shows first: the colour of its leaderboard row.
int skinColour(int skin);

}  // namespace server::msg
