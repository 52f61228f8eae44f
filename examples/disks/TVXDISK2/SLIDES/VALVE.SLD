SLIDE VALVE: gate valve
