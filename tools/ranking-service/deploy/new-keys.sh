#!/usr/bin/env bash
# Prints a fresh set of keys as shell exports, for a new deployment or a local setup:
#   eval "$(tools/ranking-service/deploy/new-keys.sh)"
# Keys are a six-character prefix and a random UUID, 42 characters in all.
set -euo pipefail
uuid() { cat /proc/sys/kernel/random/uuid; }
printf 'export VAULTS_SUBSCRIBE_KEY=vsubk-%s\n' "$(uuid)"
printf 'export VAULTS_PUBLISH_KEY=vpubk-%s\n' "$(uuid)"
printf 'export VAULTS_SERVICE_PASSWORD=%s\n' "$(uuid | tr -d -)$(uuid | tr -d -)"
