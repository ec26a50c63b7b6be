// Gives the web-edit views what they need from the script side: the pages'
// external object and the script objects the views hand to their pages.
#pragma once

void InstallWebEditServices();
