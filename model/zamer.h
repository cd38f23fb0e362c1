#pragma once
// Measurement records and the six measurement lists.

// The six lists with their list-wide settings.
struct ZamerLists {
};
