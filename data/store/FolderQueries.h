#pragma once
// The two questions the main screen asks about a folder of the user's directory.

// Whether the folder has sub-folders.
bool hasChildFolders(double folderId);
// Whether a folder (not a feed) with the id exists and its type text is "p".
bool isFolderTypeP(double folderId);
