#pragma once
// Ids of the feeds the reader makes up itself; they are ordinary nodes of the directory lists.
// Ids are doubles throughout, so these are too.
struct PseudoFeedId {
    static constexpr double Saved = -1;
    static constexpr double SavedTasks = -2;
    static constexpr double LocalSearch = -3;
    // The user directory's local feed; never written to the table.
    static constexpr double LocalUnsaved = -4;
};
