#!/usr/bin/env bash
# Filled in by its family's work.
exit 0
