// The "text/uri-list" form other programs use for dropped and copied files.
#pragma once
#include <string>
#include <vector>

namespace display
{

// The local file paths of a URI list: file: URIs of this host ("file:///p", "file://localhost/p",
// "file://<this host>/p", "file:/p"), percent escapes decoded. Comments, other schemes, other hosts
// and paths holding a NUL are left out.
std::vector<std::string> FilesFromUriList(const std::string& list, const std::string& hostName = {});

// The URI list of local file paths (absolute paths; others are left out).
std::string UriListFromFiles(const std::vector<std::string>& files);

} // namespace display
