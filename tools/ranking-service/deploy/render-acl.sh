#!/usr/bin/env bash
# Prints the Redis ACL file of a deployment: the users of users.acl, each given the SHA-256 of
# its password, so no key is kept in the clear. (Redis ACL files allow no comments, so the
# users are explained here.)
#
#   default           off, so no connection can use it; it holds write rights on vaults:* only
#                     because Redis 7.0 checks the MULTI/EXEC blocks of the append-only file
#                     (script effects, stream reads) against it when it loads the file, and a
#                     refused block would be a lost write
#   vaults-subscribe  the game's subscribe key: SUBSCRIBE my_channel and my_channel:presence
#   vaults-publish    the game's publish key: XADD to the stream vaults:inbox:my_channel (best
#                     scores and announcements); ZSCORE on vaults:ranking:receipts, read only (a
#                     game looks for the receipt of its own best score there); PUBLISH to
#                     my_channel:presence; PUBSUB NUMSUB. No PUBLISH on my_channel: only the
#                     service sends what a game takes as a ranking
#   vaults-ranking    the ranking service: reads the stream as a consumer group, checks and mends
#                     it (a Lua script: XINFO, TIME, XTRIM, RENAME into vaults:ranking:*, XGROUP), the
#                     keys vaults:ranking:* (ranking, receipts, inboxes set aside; its scripts,
#                     run with EVAL), PUBLISH to my_channel
#   vaults-admin      everything; stays off unless VAULTS_ADMIN_PASSWORD is given
#
# The passwords come from the environment (never the command line, where `ps` shows them):
#   VAULTS_SUBSCRIBE_KEY  VAULTS_PUBLISH_KEY  VAULTS_SERVICE_PASSWORD  [VAULTS_ADMIN_PASSWORD]
#
# usage: render-acl.sh [users.acl] > /etc/vaults/users.acl
set -euo pipefail

template=${1:-"$(dirname "$0")/users.acl"}
: "${VAULTS_SUBSCRIBE_KEY:?set VAULTS_SUBSCRIBE_KEY}"
: "${VAULTS_PUBLISH_KEY:?set VAULTS_PUBLISH_KEY}"
: "${VAULTS_SERVICE_PASSWORD:?set VAULTS_SERVICE_PASSWORD}"

hash() { printf '%s' "$1" | sha256sum | cut -d' ' -f1; }

while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    "user vaults-subscribe "*) printf '%s #%s\n' "$line" "$(hash "$VAULTS_SUBSCRIBE_KEY")" ;;
    "user vaults-publish "*)   printf '%s #%s\n' "$line" "$(hash "$VAULTS_PUBLISH_KEY")" ;;
    "user vaults-ranking "*)   printf '%s #%s\n' "$line" "$(hash "$VAULTS_SERVICE_PASSWORD")" ;;
    "user vaults-admin "*)
      if [ -n "${VAULTS_ADMIN_PASSWORD:-}" ]; then
        printf '%s #%s\n' "${line/ off / on }" "$(hash "$VAULTS_ADMIN_PASSWORD")"
      else
        printf '%s\n' "$line"
      fi ;;
    *) printf '%s\n' "$line" ;;
  esac
done < "$template"
