// The framework's internet classes: session, FTP connection and finder,
// HTTP connection, HTTP request,
// their exception, and the URL parser.
#pragma once

#include "platform/net/CFtpConnection.h"
#include "platform/net/CFtpFileFind.h"
#include "platform/net/CHttpConnection.h"
#include "platform/net/CHttpFile.h"
#include "platform/mfc/CInternetException.h"
#include "platform/net/CInternetSession.h"
#include "platform/net/UrlParsing.h"
