# Deployment settings compiled into the application. Tests point the hosts at loopback
# servers at run time; these are only the defaults.
set(CLACKWAVE_SERVICE_HOST "https://clackwave.app" CACHE STRING
    "Base address of the web service that serves the theme catalogue and update checks")
set(CLACKWAVE_SITE_LINK "https://clackwave.app" CACHE STRING
    "Site link appended to the recommendation text")
# The all-zero key verifies no signature, so a build without a real key never installs anything.
set(CLACKWAVE_UPDATE_PUBLIC_KEY
    "0000000000000000000000000000000000000000000000000000000000000000" CACHE STRING
    "Ed25519 public key (64 hex characters) that update manifests must be signed with")
set(CLACKWAVE_VERSION_SUFFIX "-dev" CACHE STRING
    "Appended to the project version; release packaging sets it empty")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConfig.h.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/BuildConfig.h @ONLY)
