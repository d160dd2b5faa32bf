#pragma once

#include <string>

// Where a path leads, every symbolic link on the way followed (also a folder's), as long as
// each one is the user's own: it belongs to the user or root, and so does the folder that
// holds it, which nobody else can write. Any other link could be turned at a file of
// someone else's choosing, the user's own private files included.
struct OwnPath {
  std::string path;     // free of links when they were; empty when refused
  std::string refusal;  // which link was refused and why, in words
};
OwnPath FollowOwnLinks(const std::string& path);

// Opens path, which holds no link, refusing one that has appeared there since
// (open(2)'s flags and mode, O_NOFOLLOW implied for every part of it).
int OpenWithoutLinks(const std::string& path, int flags, unsigned mode = 0);
