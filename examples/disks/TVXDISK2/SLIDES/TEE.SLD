SLIDE TEE: equal tee
