// What the host layer remembers of the folders within a run, as the run
// reaches it.
//
// The layer keeps what it remembers up to date with the program's own
// creates and deletes; what another program does in the folders it cannot
// see. The run therefore tells it when another program may have changed
// them: after every command.
#pragma once

namespace kordu::runtime {

class FolderMemory {
 public:
  virtual ~FolderMemory() = default;

  // Another program may have changed the folders: nothing remembered of
  // them is trusted any longer. What it knew may stay as a hint that every
  // use confirms on the host, and what the hint does not confirm is read
  // afresh.
  virtual void distrust() = 0;

  // Drops everything remembered: a lookup that read a folder of 100,000
  // entries leaves nothing of it behind.
  virtual void forget() = 0;
};

}  // namespace kordu::runtime
